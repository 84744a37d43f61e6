// SoundFileIO: how the sound engine finds and reads its files. A list of base paths, searched in the
// order they were added; under each, the current language's folder first, then the path itself.
// Files are read whole on the calling thread (the engine decodes at bank load and never reads while
// mixing), so there is no I/O thread and nothing to lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegularFile.h"
#include "platform/SoundEngine.h"

namespace R37::Platform
{
class SoundFileIO
{
public:
    SoundFileIO() = default;
    ~SoundFileIO();
    SoundFileIO(const SoundFileIO&) = delete;
    SoundFileIO& operator=(const SoundFileIO&) = delete;

    // Becomes the engine's file resolver unless one is set, and creates the device with this as its
    // hook. False when the device cannot be made.
    bool Init(const SoundDeviceSettings& settings);
    // Forgets the base paths, stops being the resolver and destroys the device. Safe to call twice.
    void Term();

    // Stored as given with a separator appended; the folder need not exist yet.
    void AddBasePath(const std::string& path);
    // The first readable match of at most maxBytes; false when no base path holds one.
    bool ReadFile(const std::string& fileName, size_t maxBytes, std::vector<unsigned char>& bytes) const;

    std::vector<std::string> basePaths;
    uint32_t deviceId = 0; // 0: no device
};

// A file name from a bank as a path below the base paths: "." and empty elements dropped, so
// "./a//b.wav" and "a/b.wav" are one file. False for a name that would leave them (one starting with a
// separator, or with a ".." element, "/" or "\" separated: the rule of the engine's data names) and for
// one naming no file at all.
bool NormalSoundFileName(const std::string& name, std::string& normal);
}
