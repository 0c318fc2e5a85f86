// Deleting one name of a file that the elevated uninstaller was told about,
// read-only or not, without changing a file that lives on under another name.
#pragma once

#include <string>

namespace uninstall {

// Deletes the name `path`; true once it is gone, or marked to go when the
// last handle to it closes. A plain deletion comes first. Only when that is
// refused (not when the name is missing) is the name opened, a link in its
// last element not followed, and everything else done through that one
// handle: read-only is lifted for the deletion alone, and the former
// attributes come back whenever the file goes on living, because it has
// another name or because the deletion failed. A file held open without
// delete sharing is left as it was.
bool delete_file_name(const std::wstring& path);

}  // namespace uninstall
