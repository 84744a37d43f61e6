// DataName: the check every name read from data goes through before it becomes part of a file path
// (archetypes, scenes). Such a name is a file name below its content folder: subfolders are fine, but
// an absolute name or a ".." element would reach files outside the folder.
#pragma once

#include <string>

namespace R37
{
// False for names starting with a separator and for names with a ".." element ("/" or "\" separated).
bool IsSafeDataName(const std::string& name);
}
