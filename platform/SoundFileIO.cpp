#include "platform/SoundFileIO.h"

#include "platform/RegularFile.h"

namespace R37::Platform
{
std::string CurrentSoundLanguage(); // SoundEngine.cpp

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
            if (ReadRegularFile(candidate, maxBytes, bytes) == FileRead::Done)
                return true;
        }
    }
    return false;
}
}
