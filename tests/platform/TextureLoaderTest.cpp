// PNG decoding apart from the upload: every pixel layout a PNG may hold comes out as straight RGBA8, top
// row first; broken and oversized files are refused with a reason.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "platform/TextureLoader.h"

using R37::Platform::DecodedImage;
using R37::Platform::DecodeImage;

namespace
{
// Describes how one test PNG stores its pixels, with the arguments libpng's header and palette
// calls take.
struct PngLayout
{
    int colorType;
    int bitDepth;
    bool interlaced = false;
    std::vector<png_color> palette = {};
    // Palette entries past the end of this list keep full alpha, as the tRNS chunk leaves them.
    std::vector<uint8_t> transparency = {}; // alpha of the palette's first entries
};

// libpng's write callback: the destination vector comes back through the io pointer that
// png_set_write_fn set, and every chunk is appended as it is written.
void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG file of the given layout; rows are packed as the layout stores them.
std::vector<uint8_t> EncodePng(const PngLayout& layout, int width, int height, std::vector<uint8_t> rows)
{
    std::vector<uint8_t> file;
    // libpng reports errors by longjmp to the setjmp below, which frees both structs and returns
    // an empty file; the tests assert on that empty result.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, AppendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.transparency.empty())
        png_set_tRNS(png, info, layout.transparency.data(), int(layout.transparency.size()), nullptr);
    png_write_info(png, info);
    // png_set_swap has to follow png_write_info. Words copies each 16-bit sample in the host's
    // memory order, and the swap has libpng read those samples low byte first.
    if (layout.bitDepth == 16)
        png_set_swap(png); // the rows below are written in the host's order
    // Every row is the same size, so the stride is the buffer divided by the height; for example,
    // 2 x 2 RGBA 8 gives 16 / 2 = 8 bytes.
    const size_t stride = rows.size() / size_t(height);
    std::vector<png_bytep> rowPointers;
    for (int row = 0; row < height; ++row)
        rowPointers.push_back(rows.data() + size_t(row) * stride);
    // png_write_image takes the whole image at once and runs the interlace passes itself, so
    // interlaced layouts need no other path.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Packs each 16-bit value into two bytes by memcpy, in host byte order.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint16_t value : values)
    {
        bytes.resize(bytes.size() + 2);
        std::memcpy(bytes.data() + bytes.size() - 2, &value, 2);
    }
    return bytes;
}
}

TEST(TextureLoaderTest, EveryPngLayoutBecomesStraightRgba)
{
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
    // The decoded target for most cases: red opaque, green at half alpha, blue fully transparent,
    // and a dark colour opaque, with straight (not premultiplied) alpha.
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
    const struct
    {
        const char* name;
        PngLayout layout;
        std::vector<uint8_t> rows; // 2 x 2
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"RGBA 8", {PNG_COLOR_TYPE_RGBA, 8}, expected, expected},
        {"RGB 8", {PNG_COLOR_TYPE_RGB, 8}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}},
        {"grey 8", {PNG_COLOR_TYPE_GRAY, 8}, {0, 100, 200, 255},
         {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
        {"grey and alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {0, 0, 100, 50, 200, 100, 255, 255},
         {0, 0, 0, 0, 100, 100, 100, 50, 200, 200, 200, 100, 255, 255, 255, 255}},
        {"grey 1 bit", {PNG_COLOR_TYPE_GRAY, 1}, {0x40, 0x80},
         {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"palette 2 bits with transparency", {PNG_COLOR_TYPE_PALETTE, 2, false, palette, {255, 128, 0}},
         {0x10, 0xB0}, expected},
        {"RGBA 16, high bytes kept", {PNG_COLOR_TYPE_RGBA, 16},
         Words({0xFF00, 0, 0, 0xFFFF, 0, 0xFF80, 0, 0x8000, 0, 0, 0xFFFF, 0, 0x0A00, 0x1400, 0x1E00, 0xFFFF}),
         expected},
        {"RGBA 8 interlaced", {PNG_COLOR_TYPE_RGBA, 8, true}, expected, expected},
    };
    // Worked example for the palette case: 0x10 packs indices 0 and 1 into the first row and 0xB0
    // packs indices 2 and 3 into the second. tRNS gives alphas 255, 128 and 0, and index 3, not
    // listed, stays 255, which yields expected. For the 16-bit case, 0xFF80 keeps only its high
    // byte 0xFF and 0x8000 becomes 128.
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> file = EncodePng(c.layout, 2, 2, c.rows);
        ASSERT_FALSE(file.empty()) << c.name;
        DecodedImage image;
        std::string error;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << c.name << ": " << error;
        EXPECT_EQ(image.width, 2) << c.name;
        EXPECT_EQ(image.height, 2) << c.name;
        EXPECT_EQ(image.pixels, c.rgba) << c.name;
    }
}

TEST(TextureLoaderTest, AnInterlacedImageFillsEveryPixel)
{
    // 9 x 9 reaches every pass of the interlacing.
    std::vector<uint8_t> rows;
    // Each pixel's values come from its index, so a pixel written by the wrong interlace pass
    // shows up. The largest, 80 * 3 = 240, still fits in a byte.
    for (int i = 0; i < 81; ++i)
        rows.insert(rows.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 255});
    const std::vector<uint8_t> file = EncodePng({PNG_COLOR_TYPE_RGBA, 8, true}, 9, 9, rows);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.pixels, rows);
}

TEST(TextureLoaderTest, BrokenAndOversizedFilesAreRefusedWithAReason)
{
    // Every broken file is derived from this valid 2 x 2 image.
    const std::vector<uint8_t> good = EncodePng({PNG_COLOR_TYPE_RGBA, 8}, 2, 2, std::vector<uint8_t>(16, 7));
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + long(size)); };
    std::vector<uint8_t> badCrc = good;
    // The signature is 8 bytes, then the IHDR length and type take 8 more and its data 13, so byte
    // 29 is the first CRC byte.
    badCrc[29] ^= 0xFF; // the header chunk's checksum
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"only the signature", cut(8)},
        {"cut in the header", cut(20)},
        {"cut in the pixels", cut(good.size() - 20)},
        {"header checksum wrong", badCrc},
        {"wider than a texture may be",
         EncodePng({PNG_COLOR_TYPE_GRAY, 1}, R37::Platform::kMaxImageSide + 1, 1,
                   std::vector<uint8_t>(size_t(R37::Platform::kMaxImageSide) / 8 + 1, 0))},
    };
    for (const auto& c : cases)
    {
        DecodedImage image;
        std::string error;
        // Each refusal must give a reason and leave no pixels behind.
        EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), image, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
}
