// ".spritefont" reading with broken files, the layout rules of measuring, UTF-8 decoding, and the baked
// default font. No GPU: fonts are built without their atlas texture.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SpriteFont.h"
#include "tests/support/TempFolder.h"

using namespace R37::Platform;

namespace
{
// One glyph record as Bytes writes it: character, source rectangle in texels, then x and y offsets
// and the advance.
struct GlyphSpec
{
    uint32_t character;
    int32_t left, top, right, bottom;
    float xOffset, yOffset, xAdvance;
};

// Writes the file layout field by field, so a test can break any one of them.
struct FontFile
{
    std::vector<GlyphSpec> glyphs;
    float lineSpacing = 24.0f;
    uint32_t defaultCharacter = '?';
    // The defaults describe a 32 × 32 atlas at 4 bytes a texel, so stride 128 and 32 rows; stride
    // and rows decide how many pixel bytes follow.
    uint32_t width = 32, height = 32, format = 28, stride = 32 * 4, rows = 32;
    // 0 writes the real glyph count; any other value is written over the same records, so the
    // header can disagree with them.
    uint32_t glyphCountOverride = 0;

    std::vector<uint8_t> Bytes() const
    {
        // The file starts with eight magic bytes, which the magic case breaks.
        std::vector<uint8_t> out = {'D', 'X', 'T', 'K', 'f', 'o', 'n', 't'};
        // Little-endian: the lowest byte goes first, v >> 0, then v >> 8, and so on.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        // A float is written as the four bytes of its bit pattern.
        auto f32 = [&](float f) {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            u32(v);
        };
        u32(glyphCountOverride ? glyphCountOverride : static_cast<uint32_t>(glyphs.size()));
        for (const GlyphSpec& g : glyphs)
        {
            u32(g.character);
            u32(static_cast<uint32_t>(g.left));
            u32(static_cast<uint32_t>(g.top));
            u32(static_cast<uint32_t>(g.right));
            u32(static_cast<uint32_t>(g.bottom));
            f32(g.xOffset);
            f32(g.yOffset);
            f32(g.xAdvance);
        }
        f32(lineSpacing);
        u32(defaultCharacter);
        for (uint32_t v : {width, height, format, stride, rows})
            u32(v);
        // stride × rows pixel bytes, 4096 by default, all 0xFF, end the file, so the first texel
        // lies at size − 4096.
        out.resize(out.size() + size_t(stride) * rows, 0xFF);
        return out;
    }
};

FontFile SmallFont()
{
    FontFile file;
    // Space has an empty rectangle and advance 4; '?' is 6 wide; A covers texels 0–10 by 0–20 and
    // B 10–18 by 0–12, with B's x offset negative.
    file.glyphs = {{' ', 0, 0, 0, 0, 0.0f, 24.0f, 4.0f},
                   {'?', 0, 0, 6, 10, 0.0f, 2.0f, 1.0f},
                   {'A', 0, 0, 10, 20, 1.0f, 2.0f, 3.0f},
                   {'B', 10, 0, 18, 12, -5.0f, 4.0f, 1.0f}};
    return file;
}

SpriteFont Load(const FontFile& file)
{
    std::vector<uint8_t> bytes = file.Bytes();
    // Passing false is what lets a test build a SpriteFont with no texture.
    return SpriteFont(ParseSpriteFont(bytes.data(), bytes.size()), false);
}

TEST(SpriteFontTest, BrokenFilesAreRefused)
{
    struct Case
    {
        const char* what;
        FontFile file;
    };
    std::vector<Case> cases;
    // Each case starts from a valid SmallFont and changes one thing, so that change alone is why
    // it is refused.
    auto add = [&](const char* what, auto change) {
        FontFile file = SmallFont();
        change(file);
        cases.push_back({what, file});
    };
    // 0x0FFFFFFF records of 32 bytes each run far past the file.
    add("glyph count past the file", [](FontFile& f) { f.glyphCountOverride = 0x0FFFFFFF; });
    add("zero width", [](FontFile& f) { f.width = 0; });
    // 124 bytes is less than one row of 32 texels at 4 bytes.
    add("stride below a row", [](FontFile& f) { f.stride = 31 * 4; });
    add("fewer rows than height", [](FontFile& f) { f.rows = 16; });
    add("unknown format", [](FontFile& f) { f.format = 71; });
    // 40 reaches past the 32-texel width.
    add("rectangle outside", [](FontFile& f) { f.glyphs[2].right = 40; });
    // A left of 12 lies past the right edge of 10.
    add("rectangle inverted", [](FontFile& f) { f.glyphs[2].left = 12; });
    // -1 is written as 0xFFFFFFFF.
    add("negative rectangle", [](FontFile& f) { f.glyphs[2].top = -1; });
    add("duplicate glyph", [](FontFile& f) { f.glyphs[3].character = 'A'; });
    add("non-finite number", [](FontFile& f) { f.lineSpacing = INFINITY; });
    add("default glyph absent", [](FontFile& f) { f.defaultCharacter = 'Z'; });
    for (const Case& c : cases)
        EXPECT_THROW(Load(c.file), std::runtime_error) << c.what;

    std::vector<uint8_t> bytes = SmallFont().Bytes();
    bytes[0] = 'X';
    EXPECT_THROW(ParseSpriteFont(bytes.data(), bytes.size()), std::runtime_error) << "magic";
    // Every cut of a valid file is refused, wherever it falls.
    bytes = SmallFont().Bytes();
    // Each size up to 200 is tried, then every 97th: the header and glyph records end at byte 168,
    // so every cut inside them is tried and the 4096 pixel bytes are sampled.
    for (size_t size = 0; size < bytes.size(); size += (size < 200 ? 1 : 97))
        EXPECT_THROW(ParseSpriteFont(bytes.data(), size), std::runtime_error) << "cut at " << size;
    EXPECT_THROW(SpriteFont("no/such/file.spritefont"), std::runtime_error);
}

TEST(SpriteFontTest, UnsortedGlyphsAreSortedAndBgraIsSwapped)
{
    FontFile file = SmallFont();
    // Swapping puts B first and the space last, out of character order.
    std::swap(file.glyphs[0], file.glyphs[3]);
    file.format = 87;
    std::vector<uint8_t> bytes = file.Bytes();
    bytes[bytes.size() - 32 * 32 * 4] = 0x11; // first texel's blue
    SpriteFontData data = ParseSpriteFont(bytes.data(), bytes.size());
    // The byte written at index 0 of the texel ends at index 2 once format 87's channels are
    // swapped.
    EXPECT_EQ(data.pixels[2], 0x11);
    SpriteFont font(std::move(data), false);
    EXPECT_EQ(font.FindGlyph('B')->source.left, 10);
}

TEST(SpriteFontTest, MeasureFollowsTheLayoutRules)
{
    SpriteFont font = Load(SmallFont());
    struct Case
    {
        const char* text;
        float width, height;
    };
    // A: offset 1 + width 10 = 11. For AB, B's offset takes pen 14 to 9, and its width 8 ends at
    // 17. '?' measures 0 + 6 = 6.
    const Case cases[] = {
        {"A", 11, 24},           // offset + width; one line is lineSpacing high
        {"A ", 11, 24},          // trailing space adds nothing
        {"A\nB", 11, 48},        // a line break adds lineSpacing
        {"B", 8, 24},            // a negative offset is clamped at the line start
        {"AB", 17, 24},          // pen 14 after A, then -5
        {"\xE4\xB8\xAD", 6, 24}, // missing: the default '?'
        {"\xC3\xA9", 6, 24},     // two bytes, one character: one '?'
        {"\xFF", 6, 24},         // invalid byte: one replacement, drawn as '?'
        {"", 0, 0},
        {"A\r", 11, 24},
    };
    for (const Case& c : cases)
    {
        Float2 size = font.MeasureString(c.text);
        EXPECT_FLOAT_EQ(size.x, c.width) << c.text;
        EXPECT_FLOAT_EQ(size.y, c.height) << c.text;
    }
    EXPECT_FLOAT_EQ(font.MeasureString("A ", false).x, 14); // the space counts when asked: pen 14
}

TEST(SpriteFontTest, WithoutDefaultOrQuestionMarkAMissingCharacterIsSkipped)
{
    FontFile file = SmallFont();
    file.glyphs.erase(file.glyphs.begin() + 1); // no '?'
    file.defaultCharacter = 0;
    SpriteFont font = Load(file);
    EXPECT_EQ(font.FindGlyph(0x4E2D), nullptr);
    // With nothing to stand in, the missing character adds nothing, so the width stays A's 11.
    EXPECT_FLOAT_EQ(font.MeasureString("A\xE4\xB8\xAD").x, 11);
}

TEST(SpriteFontTest, DecodeUtf8ReplacesEveryBadSequence)
{
    struct Case
    {
        std::string text;
        std::vector<uint32_t> expected;
    };
    // A bad sequence gives one replacement for each byte it spans, so the overlong pair gives two
    // and the surrogate three; a lead cut short by 'x' gives two, then 'x' itself.
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},               // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},   // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // surrogate
        {"\xE2\x82x", {0xFFFD, 0xFFFD, 'x'}},
        {"\x80", {0xFFFD}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(SpriteFontTest, BakedDefaultFontReadsWithItsMetrics)
{
    // The font shipped with the game, read from the source tree rather than built by FontFile.
    std::string bytes = R37::Testing::ReadFile(std::string(R37_SOURCE_DIR) + "/game/Assets/Fonts/Default.spritefont");
    SpriteFontData data =
        ParseSpriteFont(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_FLOAT_EQ(data.lineSpacing, 32.0f);
    SpriteFont font(std::move(data), false);
    EXPECT_EQ(font.GetDefaultCharacter(), uint32_t('?'));
    // Every printable ASCII character, '!' through '~', has a glyph.
    for (uint32_t c = 33; c <= 126; ++c)
        EXPECT_NE(font.FindGlyph(c), nullptr);
    EXPECT_EQ(font.FindGlyph(0xE9)->character, 0xE9u);
    const SpriteGlyph* a = font.FindGlyph('A');
    Float2 size = font.MeasureString("A");
    // A alone measures its x offset plus its source width, the same rule SmallFont's A follows.
    EXPECT_FLOAT_EQ(size.x, a->xOffset + (a->source.right - a->source.left));
    EXPECT_FLOAT_EQ(size.y, 32.0f);
    // Trailing spaces add nothing by default.
    EXPECT_FLOAT_EQ(font.MeasureString("Hi there").x, font.MeasureString("Hi there  ").x);
}
}
