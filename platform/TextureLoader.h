// TextureLoader: image files into GPU textures. stb_image decodes (PNG and the other formats it knows),
// every image is forced to RGBA8, straight alpha, rows uploaded top first with no colour-space change.
#pragma once

#include <cstdint>
#include <string>

namespace R37::Platform
{
struct LoadedTexture
{
    uint32_t texture = 0; // GL name; 0 when the load failed
    int width = 0;
    int height = 0;
};

// Fails (texture 0) on a missing or undecodable file, or without a current context.
LoadedTexture LoadTextureFromFile(const std::string& path);
}
