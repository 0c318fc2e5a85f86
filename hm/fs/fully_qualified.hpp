// Whether a path taken from outside (an install log, the registry) names a
// place on its own, without the current directory or drive to complete it.
#pragma once

#include <string>

namespace hm::fs {

// True for "X:\..." and "\\server\...", and of the "\\?\" forms for
// "\\?\X:\..." and "\\?\UNC\server\..." only: the same places written without
// normalisation. "\\.\" and every other "\\?\" form reach devices and volumes
// rather than folders and files; "", "name", "..\x", "\x" and "X:name" depend
// on the current directory or drive.
bool is_fully_qualified(const std::wstring& path);

}  // namespace hm::fs
