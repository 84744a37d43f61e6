#include "engine/graphics/Texture.h"

#include "platform/GpuDevice.h"

namespace R37
{
Texture::~Texture()
{
    Platform::DeleteGpuTexture(texture);
}

void Texture::Bind() const
{
    Platform::BindGpuTexture(texture, 0);
}
}
