// TextureLoader: PNG files into GPU textures. libpng decodes; every image is forced to RGBA8, straight
// alpha, rows uploaded top first with no colour-space change (gamma and colour profiles are ignored).
// Decoding is apart from the upload so it can be exercised without a GPU.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace R37::Platform
{
struct LoadedTexture
{
    uint32_t texture = 0; // GL name; 0 when the load failed
    int width = 0;
    int height = 0;
};

struct DecodedImage
{
    std::vector<uint8_t> pixels; // width * height RGBA8 texels, top row first
    int width = 0;
    int height = 0;
};

// Larger than any texture the game draws; a header claiming more is refused before anything is allocated.
constexpr int kMaxImageSide = 8192;

// False (with the reason) when the bytes are not a whole, readable PNG image of at most kMaxImageSide.
bool DecodeImage(const uint8_t* bytes, size_t size, DecodedImage& image, std::string& error);
// The same for a file; false also when it cannot be read.
bool DecodeImageFile(const std::string& path, DecodedImage& image, std::string& error);
// Fails (texture 0) on a missing or undecodable file, or without a current context.
LoadedTexture LoadTextureFromFile(const std::string& path);
}
