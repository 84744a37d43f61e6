// fontbake: bakes a ".spritefont" (the layout platform/SpriteFont.h reads) from a TrueType font.
//   fontbake <font.ttf> <pixel height> <out.spritefont>
// Code points 32..126 and 160..255, shelf-packed into a 512-texel-wide RGBA8 atlas with 1 texel of
// padding: white with the glyph's coverage as alpha (straight alpha). No kerning. The output depends on
// the font file and the height only, so a bake is reproducible. The result is read back before exit.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/SpriteFont.h"

namespace
{
// Each shelf wraps before a glyph plus its padding would pass this width; the atlas height is only
// known after packing.
constexpr int atlasWidth = 512;
constexpr int padding = 1;

// Glyphs without pixels, such as a space, keep all-zero bounds and an empty coverage, so their
// packed width is 0.
struct BakedGlyph
{
    uint32_t character;
    int left, top, right, bottom;
    float xOffset, yOffset, xAdvance;
    std::vector<uint8_t> coverage; // (right - left) * (bottom - top)
};

// Lowest byte first, so 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The float's bit pattern is copied with memcpy and written in the same byte order.
void PutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

// The message goes to stderr, and main returns the 1 as its exit status.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "fontbake: %s\n", message.c_str());
    return 1;
}
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: fontbake <font.ttf> <pixel height> <out.spritefont>");
    const float pixelHeight = std::strtof(argv[2], nullptr);
    // Written as a negation so that NaN also fails; an argument that is not a number parses as 0
    // and fails too.
    if (!(pixelHeight >= 4.0f && pixelHeight <= 512.0f))
        return Fail("pixel height must be between 4 and 512");

    std::ifstream input(argv[1], std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    // Only the first font of the file is read; a missing file leaves the buffer empty and fails
    // here.
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return Fail(std::string("cannot read font ") + argv[1]);

    const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    // The distance in pixels from the top of the line to the baseline, rounded to a whole texel.
    const float baseline = std::round(static_cast<float>(ascent) * scale);

    std::vector<uint32_t> characters;
    for (uint32_t c = 32; c <= 126; ++c)
        characters.push_back(c);
    for (uint32_t c = 160; c <= 255; ++c)
        characters.push_back(c);

    // Shelf packing in character order.
    std::vector<BakedGlyph> glyphs;
    int penX = padding, penY = padding, shelfHeight = 0;
    for (uint32_t character : characters)
    {
        // Code points the font lacks are skipped, so the table can hold fewer than 191 entries.
        if (!stbtt_FindGlyphIndex(&font, static_cast<int>(character)))
            continue;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&font, static_cast<int>(character), scale, scale, &x0, &y0, &x1, &y1);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(character), &advance, &bearing);
        const int width = x1 - x0;
        const int height = y1 - y0;
        // Only glyphs with width can force a wrap: with the pen at 500 and a width of 12, 500+12+1
        // = 513 passes 512, so the glyph starts a new shelf below the tallest glyph of the current
        // one.
        if (width > 0 && penX + width + padding > atlasWidth)
        {
            penX = padding;
            penY += shelfHeight + padding;
            shelfHeight = 0;
        }
        BakedGlyph glyph{character, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, {}};
        // An empty box takes no texels and leaves the pen where it is.
        if (width > 0 && height > 0)
        {
            glyph.left = penX;
            glyph.top = penY;
            glyph.right = penX + width;
            glyph.bottom = penY + height;
            glyph.coverage.resize(static_cast<size_t>(width) * height);
            stbtt_MakeCodepointBitmap(&font, glyph.coverage.data(), width, height, width, scale, scale,
                                      static_cast<int>(character));
            penX += width + padding;
            shelfHeight = std::max(shelfHeight, height);
        }
        glyph.xOffset = static_cast<float>(x0);
        // A y0 above the baseline is negative, so a baseline of 12 and a y0 of -9 give an offset
        // of 3 from the line top.
        glyph.yOffset = baseline + static_cast<float>(y0);
        // The pen moves by the font's advance in all: offset + width + xAdvance.
        const float packedWidth = static_cast<float>(glyph.right - glyph.left);
        // An advance of 10 pixels, an x0 of 1 and a width of 7 give 2, and 1 + 7 + 2 = 10.
        glyph.xAdvance = static_cast<float>(advance) * scale - glyph.xOffset - packedWidth;
        glyphs.push_back(std::move(glyph));
    }
    // The last shelf's height plus the bottom padding.
    const int atlasHeight = penY + shelfHeight + padding;

    std::vector<uint8_t> atlas(static_cast<size_t>(atlasWidth) * atlasHeight * 4, 0);
    // Every texel starts white with alpha 0; only alpha receives coverage.
    for (size_t i = 0; i < atlas.size(); i += 4)
        atlas[i] = atlas[i + 1] = atlas[i + 2] = 255;
    for (const BakedGlyph& glyph : glyphs)
    {
        const int width = glyph.right - glyph.left;
        // Coverage rows are width bytes apart, the stride given to stbtt_MakeCodepointBitmap.
        for (int y = 0; y < glyph.bottom - glyph.top; ++y)
            for (int x = 0; x < width; ++x)
                atlas[(static_cast<size_t>(glyph.top + y) * atlasWidth + glyph.left + x) * 4 + 3] =
                    glyph.coverage[static_cast<size_t>(y) * width + x];
    }

    std::vector<uint8_t> out;
    const char magic[8] = {'D', 'X', 'T', 'K', 'f', 'o', 'n', 't'};
    out.insert(out.end(), magic, magic + 8);
    // After the eight magic bytes comes the glyph count, then eight 4-byte fields for each glyph.
    PutU32(out, static_cast<uint32_t>(glyphs.size()));
    for (const BakedGlyph& glyph : glyphs)
    {
        PutU32(out, glyph.character);
        PutU32(out, static_cast<uint32_t>(glyph.left));
        PutU32(out, static_cast<uint32_t>(glyph.top));
        PutU32(out, static_cast<uint32_t>(glyph.right));
        PutU32(out, static_cast<uint32_t>(glyph.bottom));
        PutF32(out, glyph.xOffset);
        PutF32(out, glyph.yOffset);
        PutF32(out, glyph.xAdvance);
    }
    // The line spacing; descent is negative, so it adds to the height.
    PutF32(out, static_cast<float>(ascent - descent + lineGap) * scale);
    PutU32(out, '?');
    PutU32(out, atlasWidth);
    PutU32(out, static_cast<uint32_t>(atlasHeight));
    PutU32(out, 28); // R8G8B8A8 unsigned normalised
    // The row pitch in bytes, 512 * 4 = 2048, followed by the row count and the pixels.
    PutU32(out, atlasWidth * 4);
    PutU32(out, static_cast<uint32_t>(atlasHeight));
    out.insert(out.end(), atlas.begin(), atlas.end());

    // What we write must be what the game reads.
    try
    {
        // The read-back runs before the output is opened, so a bake that fails to parse leaves any
        // existing file untouched.
        R37::Platform::SpriteFont check(R37::Platform::ParseSpriteFont(out.data(), out.size()), false);
    }
    catch (const std::exception& error)
    {
        return Fail(std::string("baked font does not read back: ") + error.what());
    }

    std::ofstream output(argv[3], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // This catches a file that could not be opened as well as a failed write.
    if (!output)
        return Fail(std::string("cannot write ") + argv[3]);
    std::printf("fontbake: %zu glyphs, atlas %dx%d, %zu bytes\n", glyphs.size(), atlasWidth, atlasHeight, out.size());
    return 0;
}
