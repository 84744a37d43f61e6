// Texture: a GPU texture with its size in texels, made by D3DInterface::LoadTexture and owned by the
// SpriteSource that asked for it; deleting it frees the GPU side, once no queued draw still samples it.
#pragma once

#include <cstdint>

namespace R37
{
class Texture
{
public:
    Texture(uint32_t texture, int width, int height) : texture(texture), width(width), height(height) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Binds to texture slot 0, where the textured and motion shaders sample.
    void Bind() const;

    uint32_t texture = 0; // GPU texture name
    int width = 0;        // texels; sprites size their frames with it
    int height = 0;
};
}
