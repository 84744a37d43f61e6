/*
 * Resolves sound file names to files on disk and reads them whole. Init makes the object the
 * engine's file resolver when none is set and creates the device with itself as the hook; Term
 * clears the base paths and undoes both. ReadFile tries each base path in the order added, first
 * under the current language's folder and then directly, and returns the first file read
 * completely. NormalSoundFileName turns a bank's file name into a relative path and refuses any
 * name that could climb out of the base paths.
 */
#include "platform/SoundFileIO.h"

#include <algorithm>

#include "platform/RegularFile.h"

namespace R37::Platform
{
std::string CurrentSoundLanguage(); // SoundEngine.cpp

namespace
{
// Split at any of the separators, empty elements kept.
std::vector<std::string> PathElements(const std::string& path, const char* separators)
{
    std::vector<std::string> elements;
    for (size_t start = 0;;)
    {
        const size_t end = path.find_first_of(separators, start);
        // When end is npos, end - start is past any length, so substr takes the rest: "a//b" gives
        // a, empty, b, and "" gives one empty element.
        elements.push_back(path.substr(start, end - start)); // to the end when there is no separator
        if (end == std::string::npos)
            return elements;
        start = end + 1;
    }
}
}

SoundFileIO::~SoundFileIO()
{
    Term();
}

bool SoundFileIO::Init(const SoundDeviceSettings& settings)
{
    if (!GetSoundFileResolver())
        SetSoundFileResolver(this);
    deviceId = CreateSoundDevice(settings, this);
    return deviceId != 0;
}

void SoundFileIO::Term()
{
    basePaths.clear();
    // Clears the resolver only when it is this object, so a resolver installed by anyone else
    // stays in place.
    if (GetSoundFileResolver() == this)
        SetSoundFileResolver(nullptr);
    if (deviceId != 0)
        DestroySoundDevice(deviceId);
    deviceId = 0;
}

void SoundFileIO::AddBasePath(const std::string& path)
{
    basePaths.push_back(path + "/");
}

bool SoundFileIO::ReadFile(const std::string& fileName, size_t maxBytes, std::vector<unsigned char>& bytes) const
{
    const std::string language = CurrentSoundLanguage();
    for (const std::string& base : basePaths)
    {
        std::vector<std::string> candidates;
        if (!language.empty())
            candidates.push_back(base + language + "/" + fileName);
        candidates.push_back(base + fileName);
        for (const std::string& candidate : candidates)
        {
            // Any result other than Done, TooLarge included, moves on to the next candidate
            // instead of ending the search.
            if (ReadRegularFile(candidate, maxBytes, bytes) == FileRead::Done)
                return true;
        }
    }
    return false;
}

bool NormalSoundFileName(const std::string& name, std::string& normal)
{
    normal.clear();
    // A backslash is no separator here, but it is one where banks are made: refused the same.
    const std::vector<std::string> elements = PathElements(name, "/\\");
    // A leading separator makes the first element empty, so "/a" and "\a" are refused; the empty
    // name skips this test and fails below on an empty result.
    if ((!name.empty() && elements.front().empty()) ||
        std::find(elements.begin(), elements.end(), "..") != elements.end())
        return false;
    // This split uses only "/", so a backslash stays inside its element; "./a//b.wav" keeps a and
    // b.wav and becomes "a/b.wav".
    for (const std::string& element : PathElements(name, "/"))
        if (!element.empty() && element != ".")
            normal += (normal.empty() ? "" : "/") + element;
    return !normal.empty();
}
}
