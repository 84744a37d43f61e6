// UIText: a string that stays put on the window whatever the camera does, drawn through the sprite batch
// over everything else of the frame. Placed like UISprite by its Transform's anchors, screen-based axes
// and screen offset, aligned by its measured box, and sized with the window through the UI scale; the
// Transform's scale and rotation do not apply to text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Font;

enum TextXAlignment : int32_t
{
    TextAlignLeft = 0,
    TextAlignCenterX = 1,
    TextAlignRight = 2
};

enum TextYAlignment : int32_t
{
    TextAlignTop = 0,
    TextAlignCenterY = 1,
    TextAlignBottom = 2
};

class UIText : public BaseComponent
{
public:
    UIText();
    ~UIText() override;

    BaseComponent* Clone() const override { return new UIText(*this); }
    // "Font" (absent: "Default"), "Text", "Color", "X Alignment", "Y Alignment".
    void Read(Stream& stream) override;
    // A missing Transform or Font warns every frame and draws nothing; the text stays enabled.
    void Render() override;
    void DrawImGui() override;

    const Font* font = nullptr; // not owned: the font library's; shared by clones
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextXAlignment xAlignment = TextAlignCenterX;
    TextYAlignment yAlignment = TextAlignCenterY;
};
}
