// Image decoding as textures are loaded, without the upload.
#include <string>

#include "platform/TextureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    R37::Platform::DecodedImage image;
    std::string error;
    R37::Platform::DecodeImage(data, size, image, error);
    return 0;
}
