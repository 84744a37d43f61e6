#include "platform/TextureLoader.h"

#include <climits>
#include <vector>

#include <stb_image.h>

#include "platform/GpuDevice.h"
#include "platform/RegularFile.h"

namespace R37::Platform
{
LoadedTexture LoadTextureFromFile(const std::string& path)
{
    LoadedTexture result;
    if (!HasCurrentGpuContext())
        return result;
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> bytes;
    if (!ReadRegularFile(path, bytes) || bytes.size() > static_cast<size_t>(INT_MAX))
        return result;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                            &channels, 4);
    if (!pixels)
        return result;
    result.texture = CreateGpuTexture(pixels, width, height);
    stbi_image_free(pixels);
    if (result.texture)
    {
        result.width = width;
        result.height = height;
    }
    return result;
}
}
