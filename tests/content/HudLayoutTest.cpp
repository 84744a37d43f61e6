// The shipped HUD and markers laid out as the game places them, measured without a window: a pickup row's
// amount and total never touch, even at the inventory's largest counts, and stay on their plank; the
// interact marker floats clear of the head of a player standing level with what it marks.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/SpriteFont.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
const fs::path kGame = fs::path(R37_SOURCE_DIR) / "game";

json ReadJson(const fs::path& file)
{
    std::ifstream stream(file);
    return json::parse(stream, nullptr, false);
}

std::vector<uint8_t> ReadBytes(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

// A PNG's width and height, from its header.
std::pair<int, int> PngSize(const fs::path& file)
{
    std::vector<uint8_t> bytes = ReadBytes(file);
    if (bytes.size() < 24)
        return {0, 0};
    auto at = [&](size_t i) { return (bytes[i] << 24) | (bytes[i + 1] << 16) | (bytes[i + 2] << 8) | bytes[i + 3]; };
    return {at(16), at(20)};
}

const json* Block(const json& object, const std::string& componentName)
{
    for (const json& block : object["Components"])
        if (block.value("Component Name", "") == componentName)
            return &block;
    return nullptr;
}

const json* Child(const json& object, const std::string& name)
{
    for (const json& child : object["Child Objects"])
        if (child.value("Object Name", "") == name)
            return &child;
    return nullptr;
}

struct Box
{
    float left, right, bottom, top;
    bool Touches(const Box& other) const
    {
        return left <= other.right && other.left <= right && bottom <= other.top && other.bottom <= top;
    }
    bool Inside(const Box& other) const
    {
        return left >= other.left && right <= other.right && bottom >= other.bottom && top <= other.top;
    }
};

// A row text's box in interface units (one font pixel each), as its alignment lays it out.
Box TextBox(const json& child, const R37::Platform::SpriteFont& font, const std::string& text)
{
    const json& at = (*Block(child, "Transform"))["Translation"];
    const float x = at[0], y = at[1];
    const R37::Platform::Float2 size = font.MeasureString(text);
    const std::string align = (*Block(child, "UIText")).value("X Alignment", "Center");
    const float left = align == "Left" ? x : align == "Right" ? x - size.x : x - size.x / 2;
    return Box{left, left + size.x, y - size.y / 2, y + size.y / 2};
}
}

TEST(HudLayout, APickupRowsAmountAndTotalNeverTouch)
{
    const json row = ReadJson(kGame / "Data/Objects/UI/ItemFeed/ItemFeedUIBar.json");
    ASSERT_FALSE(row.is_discarded());
    const json* amount = Child(row, "ItemFeedUIText");
    const json* total = Child(row, "ItemFeedUITextTotal");
    const json* plank = Child(row, "Plank");
    ASSERT_TRUE(amount && total && plank);
    const std::string fontName = (*Block(*amount, "UIText"))["Font"].get<std::string>();
    ASSERT_EQ(fontName, (*Block(*total, "UIText"))["Font"].get<std::string>());
    std::vector<uint8_t> bytes = ReadBytes(kGame / ("Assets/Fonts/" + fontName + ".spritefont"));
    R37::Platform::SpriteFont font(R37::Platform::ParseSpriteFont(bytes.data(), bytes.size()), false);

    // The plank: its sheet's shape, the shorter side as long as the transform's scale.
    const auto [width, height] = PngSize(kGame / "Assets/Sprites" /
                                          (*Block(*plank, "UISprite"))["Sprite Source"].get<std::string>());
    ASSERT_GT(width * height, 0);
    const float scale = (*Block(*plank, "Transform"))["Scale"][1];
    const float w = scale * width / std::min(width, height), h = scale * height / std::min(width, height);
    const Box onPlank{-w / 2 + 2, w / 2 - 2, -h / 2 + 2, h / 2 - 2}; // inside the rim

    // Counts run within plus or minus 2147483647; a delivery shows as a negative pickup.
    const struct
    {
        const char* picked;
        const char* held;
    } cases[] = {{"x3", "103"}, {"x100", "103"}, {"x2147483647", "2147483647"}, {"x-2147483647", "-2147483647"},
                 {"x-2147483647", "2147483647"}};
    for (const auto& c : cases)
    {
        const Box a = TextBox(*amount, font, c.picked), t = TextBox(*total, font, c.held);
        EXPECT_FALSE(a.Touches(t)) << c.picked << " and " << c.held;
        EXPECT_TRUE(a.Inside(onPlank)) << c.picked;
        EXPECT_TRUE(t.Inside(onPlank)) << c.held;
    }
}

TEST(HudLayout, TheInteractMarkerFloatsAboveAPlayerLevelWithWhatItMarks)
{
    // The marker's lowest point, as the interactor places it over an object at the origin, and the top of
    // a player standing on the same row: both from their sprites' frames, offsets and scales.
    auto spriteOf = [](const json& object, float& frameHeight, float& offsetY, float& scaleY) {
        const json& sprite = *Block(object, "Sprite");
        const std::string sheet = sprite["Sprite Source"].get<std::string>();
        const json grid = ReadJson(kGame / "Assets/Sprites" / (sheet.substr(0, sheet.rfind('.')) + ".json"));
        const auto [width, height] = PngSize(kGame / "Assets/Sprites" / sheet);
        const float fw = static_cast<float>(width) / grid.value("Columns", 1);
        const float fh = static_cast<float>(height) / grid.value("Rows", 1);
        frameHeight = fh / std::min(fw, fh);
        offsetY = sprite.contains("Position Offset") ? static_cast<float>(sprite["Position Offset"][1]) : 0.0f;
        const json* transform = Block(object, "Transform");
        scaleY = transform && transform->contains("Scale") ? static_cast<float>((*transform)["Scale"][1]) : 1.0f;
    };
    float markerH, markerOffset, markerScale;
    spriteOf(ReadJson(kGame / "Data/Objects/InteractSignifier.json"), markerH, markerOffset, markerScale);
    float playerH, playerOffset, playerScale;
    spriteOf(ReadJson(kGame / "Data/Objects/Player.json"), playerH, playerOffset, playerScale);
    const float headTop = (playerOffset + playerH / 2) * playerScale;

    for (const char* name : {"Workbench", "Elder", "Rock", "Bush", "Tree", "Sign"})
    {
        float h, offset, scale;
        spriteOf(ReadJson(kGame / "Data/Objects" / (std::string(name) + ".json")), h, offset, scale);
        const float placed = offset * scale + 0.5f * h * scale; // where the interactor puts the marker
        const float lowest = placed + (markerOffset - markerH / 2) * markerScale;
        EXPECT_GT(lowest, headTop) << name;
        EXPECT_GE(lowest, placed) << name << ": the marker stands above the object's top";
    }
}
