// Sound files as banks load them: WAV through SDL, Ogg Vorbis through libvorbisfile.
#include <string>
#include <vector>

#include "platform/SoundClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);
    R37::Platform::SoundClip clip;
    std::string error;
    R37::Platform::DecodeSoundClip(bytes, clip, error);
    return 0;
}
