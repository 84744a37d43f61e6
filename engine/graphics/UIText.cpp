#include "engine/graphics/UIText.h"

#include <cstring>

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ScreenSpace.h"

namespace R37
{
namespace
{
const char* const kXAlignmentNames[] = {"Left", "Center", "Right"};
const char* const kYAlignmentNames[] = {"Top", "Center", "Bottom"};

// Any other string leaves the alignment as it was.
template <typename Alignment>
void ReadAlignment(Stream& stream, const char* key, const char* const (&names)[3], Alignment& alignment)
{
    std::string value;
    if (!stream.Read(key, value))
        return;
    for (int32_t i = 0; i < 3; ++i)
        if (value == names[i])
            alignment = static_cast<Alignment>(i);
}
}

UIText::UIText() : BaseComponent("UIText") {}

UIText::~UIText() = default;

void UIText::Read(Stream& stream)
{
    // Not naming a font means the default one, also in a derived archetype whose base named another.
    std::string fontName = "Default";
    stream.Read("Font", fontName);
    auto* fonts = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<const Font>>();
    font = fonts ? fonts->GetAsset(fontName) : nullptr;
    stream.Read("Text", text);
    stream.Read("Color", color);
    ReadAlignment(stream, "X Alignment", kXAlignmentNames, xAlignment);
    ReadAlignment(stream, "Y Alignment", kYAlignmentNames, yAlignment);
}

void UIText::Render()
{
    Object* object = GetOwner();
    const std::string ownerName = object ? object->name : std::string();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
    {
        Trace(2) << "Object \"" << ownerName << "\" is missing a Transform for UIText.\n";
        return;
    }
    if (!font)
    {
        Trace(2) << "Object \"" << ownerName << "\"'s UIText is missing a Font.\n";
        return;
    }
    // A font whose file failed to load was reported when it was asked for; there is nothing to draw with.
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!font->font || !graphics)
        return;
    const ScreenSpace screen = ScreenSpace::Of(*graphics);
    if (!screen.IsUsable())
        return;

    // The shift moves the named edge onto the placement.
    const Platform::Float2 measured = font->font->MeasureString(text, true);
    const Vec2 half{measured.x / 2.0f, measured.y / 2.0f};
    const Vec2 shift{xAlignment == TextAlignLeft ? half.x : xAlignment == TextAlignRight ? -half.x : 0.0f,
                     yAlignment == TextAlignTop ? -half.y : yAlignment == TextAlignBottom ? half.y : 0.0f};
    const Vec2 placed = screen.Place(*transform, shift);
    const Camera& camera = graphics->camera;
    // The camera's turn and zoom handed to the back end are cancelled by the text transform: upright text
    // one font pixel an interface unit.
    graphics->d3d.DrawText(font->font, text, screen.PixelToTextWorld(camera, placed), color, camera.rotation,
                           1.0f / camera.zoom);
}

void UIText::DrawImGui()
{
    ImGui::Text("Font: %s", font ? font->name.c_str() : "NULL");
    char buffer[256];
    std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    if (ImGui::InputText(("Text##" + std::to_string(id)).c_str(), buffer, sizeof buffer))
        text = buffer;
    ImGui::InputFloat4(("Color##" + std::to_string(id)).c_str(), &color.r, "%.3f");
}
}
