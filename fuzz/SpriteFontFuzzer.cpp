// The ".spritefont" reader, then measuring text (the input itself as UTF-8) with what it accepted.
#include <stdexcept>
#include <string_view>

#include "platform/SpriteFont.h"

using namespace R37::Platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size < 256 ? size : 256);
    DecodeUtf8(text);
    try
    {
        SpriteFont font(ParseSpriteFont(data, size), false);
        font.MeasureString(text);
        font.MeasureString(text, false);
        font.SetDefaultCharacter(uint32_t(size));
        font.FindGlyph(0xFFFD);
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
