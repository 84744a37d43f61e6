// Per-user data folder: $XDG_DATA_HOME when set and absolute, else $HOME/.local/share, else the home
// directory of the user database plus /.local/share. Stands in for the local application-data folder.
#pragma once

#include <optional>
#include <string>

namespace R37::Platform
{
// The folder without a trailing separator, created with its parents (mode 0700) when missing; a folder
// that cannot be created is still returned. Empty when no home directory can be found at all.
std::optional<std::string> LocalAppDataPath();

// Creates one folder (mode 0700); returns false when it neither exists nor could be made.
bool MakeFolder(const std::string& path);
}
