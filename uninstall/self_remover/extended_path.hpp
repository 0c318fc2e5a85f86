// Full paths in the form that the system takes at any length. The path that
// the system reports for the uninstaller's image can pass MAX_PATH even when
// the record named it in short form, and the folders above it with it.
#pragma once

#include <string>

namespace uninstall::self_remover {

// `full_path` behind "\\?\" ("\\?\UNC\" for a share), unchanged when it has
// such a prefix already. That form turns off every rewriting of the path as
// well as the limit, so it suits only a path that is already full and plain,
// as the system's own answers are.
std::wstring extended_path(const std::wstring& full_path);

// The folder that holds `path`, itself a full path: everything before the
// last separator, with a drive's root keeping its own ("C:\", since "C:"
// would name the drive's current folder). A root comes back unchanged.
std::wstring parent_folder(const std::wstring& path);

}  // namespace uninstall::self_remover
