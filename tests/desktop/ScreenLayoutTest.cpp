// The whole game in this process, in a real window of six shapes (4:3, 16:10, 16:9, 21:9 and two portrait
// windows): the main menu, Options with its hints, the Meadow's HUD with the satchel open and full goal
// bars, the pause screen and the sign's message, reached with real keys. Every element drawn lies whole
// inside the window and overlaps only the parts of its own widget; the map reaches every edge of the
// window; the sign's words are read back from the frame on their plank. The frames are kept for a look
// when R37_KEEP_FRAMES is set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ScreenSpace.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "gameplay/GenericInteractable.h"
#include "gameplay/Interactable.h"
#include "gameplay/ResourceInventorySystem.h"
#include "platform/SpriteFont.h"
#include "platform/WindowMessages.h"
#include "tests/support/GameDriver.h"
#include "ui/ResourceInventoryUI.h"

using namespace R37;
namespace VirtualKey = R37::Platform::VirtualKey;

namespace
{
// Window pixels, y down.
struct Box
{
    float left = 0, top = 0, right = 0, bottom = 0;

    bool Overlaps(const Box& other) const
    {
        // Edges that touch within a pixel's rounding do not count.
        const float slack = 0.5f;
        return left < other.right - slack && other.left < right - slack && top < other.bottom - slack &&
               other.top < bottom - slack;
    }
    bool Inside(const Box& outer) const
    {
        const float slack = 0.5f;
        return left >= outer.left - slack && right <= outer.right + slack && top >= outer.top - slack &&
               bottom <= outer.bottom + slack;
    }
    Box Shrunk(float by) const { return Box{left + by, top + by, right - by, bottom - by}; }
};

std::ostream& operator<<(std::ostream& out, const Box& box)
{
    return out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
}

struct Drawn
{
    Object* object;
    bool text;
    Box box;
};

// Objects that hold a screen's widgets: each child of one is a widget of its own.
bool HoldsWidgets(const Object* object)
{
    static const char* const holders[] = {"FrontEnd", "MainMenu", "OptionsMenu", "PauseScreen"};
    return std::any_of(std::begin(holders), std::end(holders),
                       [&](const char* name) { return object->name == name; });
}

// The widget an element belongs to: the object just below its screen, or its top-level object.
const Object* WidgetOf(const Object* object)
{
    while (object->parent && !HoldsWidgets(object->parent))
        object = object->parent;
    return object;
}

std::string PathOf(const Object* object)
{
    return object->parent ? PathOf(object->parent) + "/" + object->name : object->name;
}

class Screen
{
public:
    explicit Screen(Testing::GameInProcess& game) : game(game), space(ScreenSpace::Of(*game.graphics)) {}

    Box Window() const { return Box{0, 0, space.client.x, space.client.y}; }

    // Every element drawn now: enabled sprites and texts of active objects, less the full-window shades.
    std::vector<Drawn> Elements() const
    {
        std::vector<Drawn> drawn;
        for (Object* object : game.scenes->current->manager.objects)
        {
            if (!object->IsEnabled() || object->name == "Backdrop" || object->name == "Dim" || PutAway(object))
                continue;
            if (const UISprite* sprite = object->GetComponent<UISprite>(); sprite && sprite->enabled)
                drawn.push_back(Drawn{object, false, SpriteBox(*object, *sprite)});
            if (const UIText* text = object->GetComponent<UIText>(); text && text->enabled && HasInk(*text))
                drawn.push_back(Drawn{object, true, TextBox(*object, *text)});
        }
        return drawn;
    }

private:
    // The closed satchel waits above the window.
    static bool PutAway(const Object* object)
    {
        const ResourceInventoryUI* satchel = WidgetOf(object)->GetComponent<ResourceInventoryUI>();
        return satchel && !satchel->isOpen;
    }

    static bool HasInk(const UIText& text)
    {
        return text.font && text.font->font &&
               text.text.find_first_not_of(" \t\n") != std::string::npos;
    }

    // Window centre, y up, to window pixels, y down.
    Box Around(Vec2 centre, Vec2 size) const
    {
        const float x = space.client.x / 2 + centre.x;
        const float y = space.client.y / 2 - centre.y;
        return Box{x - std::fabs(size.x) / 2, y - std::fabs(size.y) / 2, x + std::fabs(size.x) / 2,
                   y + std::fabs(size.y) / 2};
    }

    Box SpriteBox(const Object& object, const UISprite& sprite) const
    {
        const Transform& transform = *object.GetComponent<Transform>();
        const Vec2 quad = sprite.QuadSize();
        const Vec2 scale = transform.GetWorldScale();
        const float u = space.uiScale;
        const Vec2 offset{sprite.positionOffset.x * space.unitScale * space.zoom,
                          sprite.positionOffset.y * space.unitScale * space.zoom};
        const Vec2 placed = space.Place(transform, Vec2{});
        return Around(Vec2{placed.x + offset.x, placed.y + offset.y},
                      Vec2{quad.x * scale.x * u, quad.y * scale.y * u});
    }

    Box TextBox(const Object& object, const UIText& text) const
    {
        const Platform::Float2 measured = text.font->font->MeasureString(text.text, true);
        const Vec2 half{measured.x / 2, measured.y / 2};
        const Vec2 shift{text.xAlignment == TextAlignLeft ? half.x : text.xAlignment == TextAlignRight ? -half.x : 0,
                         text.yAlignment == TextAlignTop ? -half.y : text.yAlignment == TextAlignBottom ? half.y : 0};
        const Vec2 placed = space.Place(*object.GetComponent<Transform>(), shift);
        return Around(placed, Vec2{measured.x * space.uiScale, measured.y * space.uiScale});
    }

    Testing::GameInProcess& game;
    ScreenSpace space;
};

// Whole inside the window, and clear of every element of another widget. Within one widget a button's
// words lie on its own plank.
void ExpectLaidOut(Testing::GameInProcess& game, const std::string& what)
{
    const Screen screen(game);
    const std::vector<Drawn> drawn = screen.Elements();
    EXPECT_GE(drawn.size(), 3u) << what;
    for (const Drawn& element : drawn)
        EXPECT_TRUE(element.box.Inside(screen.Window()))
            << what << ": " << PathOf(element.object) << (element.text ? " text " : " sprite ") << element.box
            << " leaves the window " << screen.Window();
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
        {
            const Drawn& a = drawn[i];
            const Drawn& b = drawn[j];
            if (WidgetOf(a.object) != WidgetOf(b.object))
            {
                EXPECT_FALSE(a.box.Overlaps(b.box))
                    << what << ": " << PathOf(a.object) << " " << a.box << " overlaps " << PathOf(b.object) << " "
                    << b.box;
            }
            else if (a.object == b.object && a.text != b.text)
            {
                EXPECT_TRUE((a.text ? a.box : b.box).Inside(a.text ? b.box : a.box))
                    << what << ": the words of " << PathOf(a.object) << " leave its plank";
            }
        }
}

const Drawn* Find(const std::vector<Drawn>& drawn, const Object* object, bool text)
{
    for (const Drawn& element : drawn)
        if (element.object == object && element.text == text)
            return &element;
    return nullptr;
}

// Inside the satchel the counts keep off every icon and each other; on the goal plank the ticks stay
// inside its wooden rim and off the grooves.
void ExpectPanelsInOrder(Testing::GameInProcess& game, const std::string& what)
{
    const Screen screen(game);
    const std::vector<Drawn> drawn = screen.Elements();
    float unit = 0;
    game.OnScreen(game.Find("InventoryPanel"), &unit);
    std::vector<const Drawn*> counts, icons, ticks, grooves;
    for (const Drawn& element : drawn)
    {
        const std::string& name = element.object->name;
        if (name == "ResourceInventoryUIText" && element.text)
            counts.push_back(&element);
        else if (name == "ResourceInventoryUISprite")
            icons.push_back(&element);
        else if (name == "Check")
            ticks.push_back(&element);
        else if (name == "Groove")
            grooves.push_back(&element);
    }
    EXPECT_EQ(counts.size(), 5u) << what << ": the five items in the satchel";
    EXPECT_EQ(icons.size(), 5u) << what;
    for (const Drawn* count : counts)
    {
        const Drawn* frame = Find(drawn, count->object->parent->GetChild("Frame"), false);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(count->box.Inside(frame->box))
            << what << ": " << PathOf(count->object) << " " << count->box << " leaves its slot " << frame->box;
        for (const Drawn* other : icons)
            EXPECT_FALSE(count->box.Overlaps(other->box))
                << what << ": " << PathOf(count->object) << " " << count->box << " covers the icon "
                << PathOf(other->object) << " " << other->box;
    }
    const Drawn* plank = Find(drawn, game.Find("GoalPanel")->GetChild("Background"), false);
    ASSERT_NE(plank, nullptr) << what;
    EXPECT_FALSE(ticks.empty()) << what << ": full bars show their ticks";
    const float rim = 6 * unit; // three pixels of the plank's art: outline and wood
    for (const Drawn* tick : ticks)
    {
        EXPECT_TRUE(tick->box.Inside(plank->box.Shrunk(rim)))
            << what << ": the tick " << tick->box << " lies on the plank's frame " << plank->box;
        for (const Drawn* groove : grooves)
            EXPECT_FALSE(tick->box.Overlaps(groove->box)) << what << ": the tick covers a groove";
    }
}

Object* SignPost()
{
    for (Interactable* candidate : Interactable::LiveInteractables())
        if (auto* generic = dynamic_cast<GenericInteractable*>(candidate); generic && generic->key == "ReadSign")
            return generic->GetOwner();
    return nullptr;
}

// Read back from the frame: the words lie inside the window on parchment, and ink is there to read.
void ExpectSignReadable(Testing::GameInProcess& game, const std::string& size)
{
    const Screen screen(game);
    const std::vector<Drawn> drawn = screen.Elements();
    Object* message = game.Find("SignMessage");
    const Drawn* words = Find(drawn, message, true);
    const Drawn* plank = Find(drawn, message, false);
    ASSERT_NE(words, nullptr) << size;
    ASSERT_NE(plank, nullptr) << size << ": the words lie on a plank";
    EXPECT_TRUE(words->box.Inside(screen.Window())) << size << ": " << words->box;
    EXPECT_TRUE(words->box.Inside(plank->box)) << size << ": " << words->box << " on " << plank->box;

    const Testing::Frame frame = game.Capture();
    frame.Keep("layout-" + size + "-sign");
    const Box& box = words->box;
    const int left = static_cast<int>(box.left), top = static_cast<int>(box.top);
    const int right = static_cast<int>(box.right), bottom = static_cast<int>(box.bottom);
    const int area = (right - left) * (bottom - top);
    const int paper = frame.Count(left, top, right, bottom, [](int r, int g, int b) {
        return std::abs(r - 232) <= 24 && std::abs(g - 222) <= 24 && std::abs(b - 196) <= 30;
    });
    const int ink = frame.Count(left, top, right, bottom, [](int r, int g, int b) { return r + g + b < 300; });
    EXPECT_GT(paper, area / 3) << size << ": parchment behind the words";
    EXPECT_GT(ink, area / 50) << size << ": dark words on it";
}

std::string SizeName(int width, int height)
{
    std::ostringstream name;
    name << width << "x" << height;
    return name.str();
}

Testing::Frame Keep(Testing::GameInProcess& game, const std::string& name)
{
    Testing::Frame frame = game.Capture();
    frame.Keep("layout-" + name);
    return frame;
}

// The edges of the window along which one flat colour runs: the void beyond the map, where it shows.
std::vector<std::string> FlatEdges(const Testing::Frame& frame)
{
    struct Edge
    {
        const char* name;
        int x0, y0, dx, dy, length;
    } edges[] = {{"top", 0, 0, 1, 0, frame.width},
                 {"bottom", 0, frame.height - 1, 1, 0, frame.width},
                 {"left", 0, 0, 0, 1, frame.height},
                 {"right", frame.width - 1, 0, 0, 1, frame.height}};
    std::vector<std::string> flat;
    for (const Edge& edge : edges)
    {
        const uint8_t* first = frame.At(edge.x0, edge.y0);
        int differing = 0;
        for (int i = 0; i < edge.length; ++i)
        {
            const uint8_t* p = frame.At(edge.x0 + i * edge.dx, edge.y0 + i * edge.dy);
            differing += std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 24;
        }
        if (differing < edge.length / 10)
            flat.push_back(edge.name);
    }
    return flat;
}
}

class ScreenLayoutTest : public testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(ScreenLayoutTest, EveryScreenFitsTheWindowWithoutOverlaps)
{
    const std::string why = Testing::WhyNoDesktop();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(EngineCore::GetInstance().systems.empty());
    const auto [width, height] = GetParam();
    const std::string size = SizeName(width, height);

    Testing::GameInProcess game;
    ASSERT_TRUE(game.Launch("MainMenu"));
    game.platform->SetWindowSize(Vec2{static_cast<float>(width), static_cast<float>(height)});
    ASSERT_TRUE(game.WaitUntil([&] {
        return game.graphics->camera.windowSize.x == static_cast<float>(width) &&
               game.graphics->camera.windowSize.y == static_cast<float>(height);
    })) << "the window takes the size " << size;

    // The main menu, with Play selected.
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Play") != nullptr; }, 60));
    game.Frames(20);
    ExpectLaidOut(game, size + " main menu");
    Keep(game, size + "-main-menu");

    // Options, with the volume slider's hint up, then its hint for the grabbed slider.
    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(game.Press('S'));
    ASSERT_TRUE(game.Press('E'));
    Object* options = nullptr;
    ASSERT_TRUE(game.FramesUntil([&] { return (options = game.Find("OptionsMenu")) && options->IsEnabled(); }, 60));
    game.Frames(10);
    ExpectLaidOut(game, size + " options");
    ASSERT_TRUE(game.Press('S'));
    ASSERT_TRUE(game.Press('S'));
    game.Frames(10);
    ASSERT_TRUE(options->GetChild("VolumeHint")->GetComponent<UIText>()->enabled) << "the slider is selected";
    ExpectLaidOut(game, size + " options, slider selected");
    Keep(game, size + "-options");
    ASSERT_TRUE(game.Press('E'));
    game.Frames(10);
    ASSERT_TRUE(options->GetChild("VolumeGrabHint")->GetComponent<UIText>()->enabled) << "the slider is held";
    ExpectLaidOut(game, size + " options, slider held");
    ASSERT_TRUE(game.Press('E'));

    // The Meadow's HUD: counts of four digits in the satchel, full goal bars and rows in the pickup feed.
    game.scenes->ChangeScene("Meadow");
    ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Meadow") && game.Find("InventoryPanel"); }, 60));
    game.Frames(5);
    for (const char* item : {"Wood", "Stone", "Berry", "Hammer", "Mushroom"})
        game.engine.GetSystem<ResourceInventorySystem>()->AddItem(item, 1234);
    ASSERT_TRUE(game.Focus());
    ASSERT_TRUE(game.Press(VirtualKey::Tab));
    Object* satchel = game.Find("InventoryPanel");
    ASSERT_TRUE(game.FramesUntil(
        [&] { return satchel->GetComponent<Transform>()->translation.y == ResourceInventoryUI::openY; }, 180))
        << "Tab opens the satchel";
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Check")->IsEnabled(); }, 300)) << "full bars tick";
    game.Frames(10); // the pickup rows settle too
    ExpectLaidOut(game, size + " HUD with the satchel open");
    ExpectPanelsInOrder(game, size + " HUD");
    EXPECT_EQ(FlatEdges(Keep(game, size + "-hud")), std::vector<std::string>{}) << size << ": the map fills the window";

    // The pause screen over the HUD.
    ASSERT_TRUE(game.Press(VirtualKey::Escape));
    Object* pause = game.Find("PauseScreen");
    ASSERT_TRUE(game.FramesUntil([&] { return pause->GetChild("MainMenu")->IsEnabled(); }, 60));
    game.Frames(30);
    ExpectLaidOut(game, size + " pause screen");
    Keep(game, size + "-pause");
    ASSERT_TRUE(game.Press(VirtualKey::Escape));
    ASSERT_TRUE(game.FramesUntil([&] { return !pause->GetChild("MainMenu")->IsEnabled(); }, 60));

    // The sign, read with E from just south of it: its words whole on their plank.
    Object* sign = SignPost();
    ASSERT_NE(sign, nullptr);
    Object* player = game.Find("Player");
    Transform* walker = player->GetComponent<Transform>();
    walker->translation = Vec2{sign->GetComponent<Transform>()->translation.x,
                               sign->GetComponent<Transform>()->translation.y - 0.8f};
    walker->isDirty = true;
    game.Frames(2);
    ASSERT_TRUE(game.Press('E'));
    Object* message = game.Find("SignMessage");
    ASSERT_TRUE(game.FramesUntil([&] { return message->GetComponent<UIText>()->enabled; }, 30)) << "E reads it";
    game.Frames(5);
    ExpectSignReadable(game, size);
    ExpectLaidOut(game, size + " sign read");
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, ScreenLayoutTest,
                         testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 800),
                                         std::make_pair(1280, 720), std::make_pair(1260, 540),
                                         std::make_pair(600, 900), std::make_pair(500, 900)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return SizeName(info.param.first, info.param.second);
                         });
