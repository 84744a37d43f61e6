#include "platform/TextureLoader.h"

#include <csetjmp>
#include <cstring>
#include <new>

#include <png.h>

#include "platform/GpuDevice.h"
#include "platform/RegularFile.h"

namespace R37::Platform
{
namespace
{
struct PngSource
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t position = 0;
};

void ReadPng(png_structp png, png_bytep target, size_t length)
{
    PngSource& source = *static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source.size - source.position)
        png_error(png, "the file is cut short");
    std::memcpy(target, source.bytes + source.position, length);
    source.position += length;
}

// libpng reports through these and then jumps back to DecodeImage's setjmp.
void PngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "unreadable PNG";
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}
}

bool DecodeImage(const uint8_t* bytes, size_t size, DecodedImage& image, std::string& error)
{
    image = DecodedImage{};
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
    {
        error = "not a PNG file";
        return false;
    }
    // After the error jump only what lives outside this frame (image, error) or was set before setjmp
    // (png, info) is used: locals changed in between would be indeterminate.
    PngSource source{bytes, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        image = DecodedImage{};
        return false;
    }
    png_set_read_fn(png, &source, ReadPng);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    // Every layout becomes RGBA8: palettes, low bit depths and the transparency chunk expanded, 16 bits
    // cut to 8, grey copied to RGB, opaque alpha added where the file has none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected pixel layout");
    // libpng's error path jumps, so an allocation failure is caught here and reported through it.
    bool allocated = true;
    try
    {
        image.pixels.resize(size_t(width) * size_t(height) * 4);
    }
    catch (const std::bad_alloc&)
    {
        allocated = false;
    }
    if (!allocated)
        png_error(png, "out of memory");
    // An interlaced image fills the same rows a little more on every pass.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 row = 0; row < height; ++row)
            png_read_row(png, image.pixels.data() + size_t(row) * size_t(width) * 4, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    image.width = int(width);
    image.height = int(height);
    return true;
}

bool DecodeImageFile(const std::string& path, DecodedImage& image, std::string& error)
{
    std::vector<unsigned char> bytes;
    switch (ReadRegularFile(path, kMaxImageFileBytes, bytes))
    {
    case FileRead::Done: return DecodeImage(bytes.data(), bytes.size(), image, error);
    case FileRead::TooLarge: error = "larger than " + std::to_string(kMaxImageFileBytes) + " bytes"; break;
    case FileRead::OutOfMemory: error = "out of memory"; break;
    case FileRead::Unreadable: error = "cannot read the file (or it is not a regular file)"; break;
    }
    image = DecodedImage{};
    return false;
}

LoadedTexture LoadTextureFromFile(const std::string& path)
{
    LoadedTexture result;
    if (!HasCurrentGpuContext())
        return result;
    DecodedImage image;
    std::string error;
    if (!DecodeImageFile(path, image, error))
        return result;
    result.texture = CreateGpuTexture(image.pixels.data(), image.width, image.height);
    if (result.texture)
    {
        result.width = image.width;
        result.height = image.height;
    }
    return result;
}
}
