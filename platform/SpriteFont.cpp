/*
 * Loads bitmap fonts from a binary file, then lays out and draws UTF-8 text with them.
 * ParseSpriteFont reads the magic, the glyph table, the line spacing, the default character and an
 * RGBA or BGRA texture through a bounds-checked Reader. It copies the texture into tightly packed
 * RGBA rows and sorts the glyphs by character. SpriteFont checks the default character, uploads
 * the texture and finds glyphs by binary search with a fallback chain. MeasureString and
 * DrawString both run the same ForEachGlyph walk, so measured and drawn text place glyphs alike.
 * Parse errors and missing resources throw std::runtime_error.
 */
#include "platform/SpriteFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "platform/GpuDevice.h"
#include "platform/RegularFile.h"

namespace R37::Platform
{
namespace
{
constexpr char fontMagic[8] = {'D', 'X', 'T', 'K', 'f', 'o', 'n', 't'};
constexpr uint32_t maxGlyphs = 0x110000; // one per code point at most
constexpr uint32_t maxTextureSide = 16384;
// These are the only two texture format codes accepted; the second stores blue and red swapped and
// is converted on load.
constexpr uint32_t formatRgba8 = 28;
constexpr uint32_t formatBgra8 = 87;
constexpr uint32_t replacementCharacter = 0xFFFD;

// Bounds-checked little-endian reads; any read past the end refuses the file.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}

    // Little-endian: the bytes 01 02 00 00 read as 0x0201, which is 513.
    uint32_t U32()
    {
        Need(4);
        uint32_t value = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                         uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // An infinite or NaN offset, advance or spacing refuses the whole file rather than
        // reaching the layout.
        if (!std::isfinite(value))
            throw std::runtime_error("non-finite number");
        return value;
    }
    const uint8_t* Bytes(size_t count)
    {
        Need(count);
        const uint8_t* start = bytes + at;
        at += count;
        return start;
    }
    size_t Remaining() const { return size - at; }

private:
    void Need(size_t count) const
    {
        // Written as count > size - at so that a huge count cannot wrap around; at never passes
        // size.
        if (count > size - at)
            throw std::runtime_error("truncated file");
    }
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
};

// Lets whitespace glyphs be skipped when drawing; the set is ASCII tab through carriage return,
// space, and the listed Unicode spaces and line separators.
bool IsWhitespace(uint32_t character)
{
    return character == ' ' || (character >= '\t' && character <= '\r') || character == 0x85 ||
           character == 0xA0 || character == 0x1680 || (character >= 0x2000 && character <= 0x200A) ||
           character == 0x2028 || character == 0x2029 || character == 0x202F || character == 0x205F ||
           character == 0x3000;
}
}

SpriteFontData ParseSpriteFont(const uint8_t* bytes, size_t size)
{
    Reader reader(bytes, size);
    // Bytes throws on a file shorter than the magic, so memcmp always has enough bytes to compare.
    if (std::memcmp(reader.Bytes(sizeof fontMagic), fontMagic, sizeof fontMagic) != 0)
        throw std::runtime_error("not a sprite font");

    SpriteFontData data;
    const uint32_t glyphCount = reader.U32();
    // Each glyph record is 32 bytes (eight 4-byte fields), so the count is checked against the
    // bytes left before resizing: a count of 1000 with 100 bytes left is refused without
    // allocating.
    if (glyphCount > maxGlyphs || glyphCount > reader.Remaining() / 32)
        throw std::runtime_error("glyph count beyond the file");
    data.glyphs.resize(glyphCount);
    for (SpriteGlyph& glyph : data.glyphs)
    {
        glyph.character = reader.U32();
        glyph.source.left = reader.I32();
        glyph.source.top = reader.I32();
        glyph.source.right = reader.I32();
        glyph.source.bottom = reader.I32();
        glyph.xOffset = reader.F32();
        glyph.yOffset = reader.F32();
        glyph.xAdvance = reader.F32();
    }
    data.lineSpacing = reader.F32();
    data.defaultCharacter = reader.U32();

    const uint32_t width = reader.U32();
    const uint32_t height = reader.U32();
    const uint32_t format = reader.U32();
    const uint32_t stride = reader.U32();
    const uint32_t rows = reader.U32();
    if (width == 0 || height == 0 || width > maxTextureSide || height > maxTextureSide)
        throw std::runtime_error("bad texture size");
    if (format != formatRgba8 && format != formatBgra8)
        throw std::runtime_error("unsupported texture format");
    // Rows may be padded: stride must hold width*4 bytes and rows at least height. Width is at
    // most 16384 here, so width*4 cannot overflow.
    if (stride < width * 4 || rows < height)
        throw std::runtime_error("texture stride or rows too small");
    // The product is taken in 64 bits because stride and rows both come from the file and can
    // multiply past 32 bits.
    const uint64_t textureBytes = uint64_t(stride) * rows;
    if (textureBytes > reader.Remaining())
        throw std::runtime_error("texture beyond the file");
    const uint8_t* texels = reader.Bytes(static_cast<size_t>(textureBytes));

    data.textureWidth = static_cast<int>(width);
    data.textureHeight = static_cast<int>(height);
    const size_t rowBytes = size_t(width) * 4;
    data.pixels.resize(rowBytes * height);
    // Only width*4 bytes are copied from each stride-long row, so padding is dropped: width 10
    // with stride 48 keeps 40 bytes per row.
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(data.pixels.data() + rowBytes * row, texels + size_t(stride) * row, rowBytes);
    // Swapping bytes 0 and 2 of each texel turns BGRA order into RGBA.
    if (format == formatBgra8)
        for (size_t i = 0; i < data.pixels.size(); i += 4)
            std::swap(data.pixels[i], data.pixels[i + 2]);

    for (const SpriteGlyph& glyph : data.glyphs)
    {
        const SpriteRect& r = glyph.source;
        // Each glyph rectangle must be non-negative, not inverted and inside the texture, so
        // drawing never samples outside it.
        if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom || r.right > int32_t(width) ||
            r.bottom > int32_t(height))
            throw std::runtime_error("glyph outside the texture");
    }
    // Sorting puts equal characters side by side, so the duplicate check only compares neighbours,
    // and FindExact can binary search.
    std::stable_sort(data.glyphs.begin(), data.glyphs.end(),
                     [](const SpriteGlyph& a, const SpriteGlyph& b) { return a.character < b.character; });
    for (size_t i = 1; i < data.glyphs.size(); ++i)
        if (data.glyphs[i].character == data.glyphs[i - 1].character)
            throw std::runtime_error("duplicate glyph");
    return data;
}

std::vector<uint32_t> DecodeUtf8(std::string_view text)
{
    std::vector<uint32_t> result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t length = 0;
        uint32_t value = 0;
        uint32_t minimum = 0;
        if (lead < 0x80)
        {
            result.push_back(lead);
            ++i;
            continue;
        }
        // Lead bytes of the form 10xxxxxx or 11111xxx leave length 0 and become one replacement
        // character.
        if ((lead & 0xE0) == 0xC0)
            length = 2, value = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, value = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, value = lead & 0x07, minimum = 0x10000;
        size_t taken = 1;
        bool valid = length != 0;
        for (; valid && taken < length; ++taken)
        {
            // A missing or non-continuation byte stops the sequence; only the lead byte is
            // consumed, so the byte that broke it is decoded on its own next.
            if (i + taken >= text.size() || (static_cast<uint8_t>(text[i + taken]) & 0xC0) != 0x80)
                valid = false;
            else
                value = value << 6 | (static_cast<uint8_t>(text[i + taken]) & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not characters.
        if (valid && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        // C0 80 decodes to 0 and fails the 0x80 minimum, giving U+FFFD, and the lone 80 then gives
        // a second U+FFFD.
        if (valid)
        {
            result.push_back(value);
            i += length;
        }
        else
        {
            result.push_back(replacementCharacter);
            i += 1;
        }
    }
    return result;
}

namespace
{
std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // Reading is capped at kMaxFontFileBytes, and each failure kind throws with its own message.
    switch (ReadRegularFile(path, kMaxFontFileBytes, bytes))
    {
    case FileRead::Done: return bytes;
    case FileRead::TooLarge: throw std::runtime_error("larger than " + std::to_string(kMaxFontFileBytes));
    case FileRead::OutOfMemory: throw std::runtime_error("out of memory");
    case FileRead::Unreadable: break;
    }
    throw std::runtime_error("cannot open file");
}
}

// Reading and parsing happen in a lambda so the delegating constructor receives finished data; the
// raw file bytes are freed before the texture is made.
SpriteFont::SpriteFont(const std::string& path) : SpriteFont(
    [&] {
        std::vector<uint8_t> bytes = ReadWholeFile(path);
        return ParseSpriteFont(bytes.data(), bytes.size());
    }(),
    true)
{
}

SpriteFont::SpriteFont(SpriteFontData fontData, bool withTexture) : data(std::move(fontData))
{
    // A default character of 0 means none; a nonzero one from the data must have a glyph.
    if (data.defaultCharacter && !FindExact(data.defaultCharacter))
        throw std::runtime_error("default character missing");
    // Without the texture the font can still measure text, and DrawString draws nothing because
    // texture stays 0.
    if (!withTexture)
        return;
    texture = CreateGpuTexture(data.pixels.data(), data.textureWidth, data.textureHeight);
    if (!texture)
        throw std::runtime_error("cannot create the font texture");
}

SpriteFont::~SpriteFont()
{
    Release();
}

void SpriteFont::Release()
{
    DeleteGpuTexture(texture);
}

// Not checked against the glyphs: a default with no glyph just lets FindGlyph fall through to '?'.
void SpriteFont::SetDefaultCharacter(uint32_t character)
{
    data.defaultCharacter = character;
}

const SpriteGlyph* SpriteFont::FindExact(uint32_t character) const
{
    auto found = std::lower_bound(data.glyphs.begin(), data.glyphs.end(), character,
                                  [](const SpriteGlyph& glyph, uint32_t c) { return glyph.character < c; });
    // lower_bound relies on glyphs being sorted by character, as ParseSpriteFont leaves them.
    if (found != data.glyphs.end() && found->character == character)
        return &*found;
    return nullptr;
}

// Tries the character, then the default character, then '?', and returns null when none exists;
// callers skip such characters.
const SpriteGlyph* SpriteFont::FindGlyph(uint32_t character) const
{
    if (const SpriteGlyph* glyph = FindExact(character))
        return glyph;
    if (data.defaultCharacter)
        if (const SpriteGlyph* glyph = FindExact(data.defaultCharacter))
            return glyph;
    return FindExact('?');
}

template <typename Action>
void SpriteFont::ForEachGlyph(std::string_view utf8, bool ignoreWhitespace, Action action) const
{
    float x = 0.0f;
    float y = 0.0f;
    for (uint32_t character : DecodeUtf8(utf8))
    {
        // Carriage returns are dropped, so CRLF and LF break lines alike.
        if (character == '\r')
            continue;
        if (character == '\n')
        {
            x = 0.0f;
            y += data.lineSpacing;
            continue;
        }
        const SpriteGlyph* glyph = FindGlyph(character);
        if (!glyph)
            continue;
        // x never goes below 0, so a negative offset on a line's first glyph cannot pull text left
        // of its start.
        x = std::max(x + glyph->xOffset, 0.0f);
        const int width = glyph->source.right - glyph->source.left;
        const int height = glyph->source.bottom - glyph->source.top;
        // The advance is the glyph's width plus xAdvance: a 10-wide glyph with xAdvance 2 moves x
        // by 12 after its offset.
        const float advance = static_cast<float>(width) + glyph->xAdvance;
        // With ignoreWhitespace, a whitespace glyph no larger than 1 by 1 skips the action but
        // still advances x.
        if (!ignoreWhitespace || !IsWhitespace(character) || width > 1 || height > 1)
            action(*glyph, character, x, y);
        x += advance;
    }
}

Float2 SpriteFont::MeasureString(std::string_view utf8, bool ignoreWhitespace) const
{
    Float2 size;
    ForEachGlyph(utf8, ignoreWhitespace, [&](const SpriteGlyph& glyph, uint32_t character, float x, float y) {
        const float width = static_cast<float>(glyph.source.right - glyph.source.left);
        float height = static_cast<float>(glyph.source.bottom - glyph.source.top) + glyph.yOffset;
        // Whitespace counts as one line tall; any other glyph counts as its height plus yOffset,
        // but never less than the line spacing.
        height = IsWhitespace(character) ? data.lineSpacing : std::max(height, data.lineSpacing);
        // The size is the farthest right and bottom edge reached by any glyph, so an empty string
        // measures 0 by 0.
        size.x = std::max(size.x, x + width);
        size.y = std::max(size.y, y + height);
    });
    return size;
}

void SpriteFont::DrawString(SpriteBatch* batch, std::string_view utf8, Float2 position, Float4 color,
                            float rotation, Float2 origin, Float2 scale) const
{
    // Drawing needs a texture; a font built without one draws nothing.
    if (!batch || !texture)
        return;
    ForEachGlyph(utf8, true, [&](const SpriteGlyph& glyph, uint32_t, float x, float y) {
        // The glyph's place in the string moves its origin, so rotation and scale act about position.
        const Float2 glyphOrigin{origin.x - x, origin.y - (y + glyph.yOffset)};
        batch->Draw(texture, data.textureWidth, data.textureHeight, position, &glyph.source, color, rotation,
                    glyphOrigin, scale);
    });
}
}
