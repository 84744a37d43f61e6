// SpriteFont: a bitmap font read from a ".spritefont" file, measuring and drawing UTF-8 strings through
// a SpriteBatch. The file layout (little-endian):
//   char[8] "DXTKfont"; uint32 glyphCount;
//   glyphCount records of 32 bytes: uint32 character; int32 left, top, right, bottom (atlas texels);
//     float xOffset (pen adjustment before the glyph); float yOffset (line top to glyph top);
//     float xAdvance (added after the glyph's width);
//   float lineSpacing; uint32 defaultCharacter (0 = none);
//   uint32 textureWidth, textureHeight, textureFormat (28 RGBA8 or 87 BGRA8), textureStride, textureRows;
//   textureStride * textureRows bytes of atlas, top row first.
// Every size and offset is checked against the file; a file that breaks any rule is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SpriteBatch.h"

namespace R37::Platform
{
struct SpriteGlyph
{
    uint32_t character = 0;
    SpriteRect source;
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    float xAdvance = 0.0f;
};

// What a ".spritefont" file holds, the atlas as tightly packed RGBA8 rows.
struct SpriteFontData
{
    std::vector<SpriteGlyph> glyphs; // ascending by character
    float lineSpacing = 0.0f;
    uint32_t defaultCharacter = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<uint8_t> pixels;
};

// Reads a ".spritefont" image from memory; throws std::runtime_error on any broken rule.
SpriteFontData ParseSpriteFont(const uint8_t* bytes, size_t size);

// Decodes UTF-8; every invalid or truncated sequence yields U+FFFD and resynchronises on the next byte.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

class SpriteFont
{
public:
    // Loads the file and uploads its atlas; throws std::runtime_error on any failure.
    explicit SpriteFont(const std::string& path);
    // A font from parsed data; withTexture false keeps it GPU-free (measuring only: tools, tests).
    SpriteFont(SpriteFontData data, bool withTexture);
    ~SpriteFont();
    SpriteFont(const SpriteFont&) = delete;
    SpriteFont& operator=(const SpriteFont&) = delete;

    // The string's box in font pixels. Whitespace glyphs of at most one texel are skipped when
    // ignoreWhitespace is set (they still move the pen); each line is at least lineSpacing high.
    Float2 MeasureString(std::string_view utf8, bool ignoreWhitespace = true) const;
    // Queues the string with its top-left at position, turned by rotation radians about it and scaled.
    void DrawString(SpriteBatch* batch, std::string_view utf8, Float2 position, Float4 color, float rotation,
                    Float2 origin, Float2 scale) const;
    float GetLineSpacing() const { return data.lineSpacing; }
    // A character missing from the font draws this one; 0 or an absent glyph falls back to '?'.
    void SetDefaultCharacter(uint32_t character);
    uint32_t GetDefaultCharacter() const { return data.defaultCharacter; }
    // The glyph drawn for a character: its own, the default, '?', or null (skipped, no advance).
    const SpriteGlyph* FindGlyph(uint32_t character) const;
    // Frees the atlas while the context still exists.
    void Release();

private:
    // Walks the glyphs as both measuring and drawing do; action(glyph, character, x, y).
    template <typename Action>
    void ForEachGlyph(std::string_view utf8, bool ignoreWhitespace, Action action) const;
    const SpriteGlyph* FindExact(uint32_t character) const;

    SpriteFontData data;
    uint32_t texture = 0;
};
}
