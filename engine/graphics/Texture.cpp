/*
 * Frees a GPU texture when destroyed and binds it to slot 0 for drawing.
 */
#include "engine/graphics/Texture.h"

#include "engine/EngineCore.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/GpuDevice.h"

namespace R37
{
Texture::~Texture()
{
    // The texture is released through the graphics back end when one exists, otherwise directly.
    if (GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>())
        graphics->d3d.ReleaseTexture(texture);
    else
        Platform::DeleteGpuTexture(texture);
}

void Texture::Bind() const
{
    Platform::BindGpuTexture(texture, 0);
}
}
