// Font: a sprite font loaded from "Assets/Fonts/<name>.spritefont". Always made, even when the file
// failed to load (its font is then null), so the library does not retry until content is reloaded.
#pragma once

#include <string>

#include "engine/BaseAsset.h"
#include "platform/SpriteFont.h"

namespace R37
{
class Font : public BaseAsset
{
public:
    explicit Font(const std::string& name) : BaseAsset(name) {}
    ~Font() override;

    static Font* LoadAsset(const std::string& name);

    Platform::SpriteFont* font = nullptr; // owned; null when loading failed
};
}
