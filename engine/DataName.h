// DataName: the check every name read from data goes through before it becomes part of a file path
// (archetypes, scenes, render assets, animations, start-up files, sound and ground-type information). Such a name is a file name below its content folder: subfolders are fine, but
// an absolute name or a ".." element would reach files outside the folder.
#pragma once

#include <string>

namespace R37
{
// False for names starting with a separator and for names with a ".." element ("/" or "\" separated).
bool IsSafeDataName(const std::string& name);
// IsSafeDataName, logging a refusal at level 2 as
// "[<className>] Refused <kind> name outside \"<folder>\": \"<name>\"".
bool AcceptDataName(const std::string& name, const char* className, const char* kind, const char* folder);
}
