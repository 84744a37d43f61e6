#include "platform/TextureLoader.h"

#include <stb_image.h>

#include "platform/GpuDevice.h"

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
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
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
