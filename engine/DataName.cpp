/*
 * Checks each name read from data element by element before it becomes part of a path, and logs
 * any refusal with the caller's class, kind and folder.
 */
#include "engine/DataName.h"

#include "engine/TraceSystem.h"

namespace R37
{
bool IsSafeDataName(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    size_t start = 0;
    // Each element between separators is compared whole, so "a..b" passes while "a/../b" fails at
    // its second element.
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool AcceptDataName(const std::string& name, const char* className, const char* kind, const char* folder)
{
    if (IsSafeDataName(name))
        return true;
    Trace(2) << "[" << className << "] Refused " << kind << " name outside \"" << folder << "\": \"" << name
             << "\"\n";
    return false;
}
}
