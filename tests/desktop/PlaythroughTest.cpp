// The shipped game in this process, in a real window, driven by real keys and read back from the GPU:
// Options opened from the main menu stands clear of the title, and a whole playthrough from the main
// menu gathers, crafts and delivers both goals, sees the elder's thanks, quits from the pause screen and,
// started again, finds the finished goal panel with the elder's portrait.
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/UIText.h"
#include "gameplay/CraftingInteractable.h"
#include "gameplay/GoalInteractable.h"
#include "gameplay/GoalSystem.h"
#include "gameplay/PlayerCheat.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ResourceInteractable.h"
#include "gameplay/ResourceInventorySystem.h"
#include "platform/WindowMessages.h"
#include "tests/support/GameDriver.h"
#include "ui/GoalUI.h"

using namespace R37;
namespace VirtualKey = R37::Platform::VirtualKey;

namespace
{
using Shot = Testing::Frame;

bool Near(int value, int wanted, int slack)
{
    return std::abs(value - wanted) <= slack;
}

// The shipped game, with what a player does in the Meadow: walk to a place, use what is there, gather.
class ShippedGame : public Testing::GameInProcess
{
public:
    // Shots kept under the suite's name.
    Shot Capture(const std::string& keepAs)
    {
        Shot shot = GameInProcess::Capture();
        shot.Keep("playthrough-" + keepAs);
        return shot;
    }

    // --- the Meadow ---
    Object* Player() const { return Find("Player"); }
    Vec2 PlayerAt() const { return Player()->GetComponent<Transform>()->GetWorldTranslation(false, false); }
    static Vec2 At(const BaseComponent* component)
    {
        return component->GetOwner()->GetComponent<Transform>()->GetWorldTranslation(false, false);
    }
    int Count(const std::string& item) const
    {
        return engine.GetSystem<ResourceInventorySystem>()->GetItemCount(item);
    }

    // Walks with the arrow keys, one axis at a time, until the player stands within reach of the point.
    // Each leg lets go early enough for the player's friction to stop it near the mark.
    bool WalkTo(Vec2 target, float reach)
    {
        PlayerController* controller = Player()->GetComponent<PlayerController>();
        Physics* physics = Player()->GetComponent<Physics>();
        for (int leg = 0; leg < 60; ++leg)
        {
            Vec2 gap{target.x - PlayerAt().x, target.y - PlayerAt().y};
            if (gap.x * gap.x + gap.y * gap.y < reach * reach)
                return true;
            const bool sideways = std::fabs(gap.x) >= std::fabs(gap.y);
            const float along = sideways ? gap.x : gap.y;
            const uint8_t key = sideways ? (along > 0 ? VirtualKey::Right : VirtualKey::Left)
                                         : (along > 0 ? VirtualKey::Up : VirtualKey::Down);
            KeyDown(key);
            FramesUntil(
                [&] {
                    const float left = sideways ? target.x - PlayerAt().x : target.y - PlayerAt().y;
                    const float speed = std::fabs(sideways ? physics->velocity.x : physics->velocity.y);
                    // Braking takes about speed / friction; a few frames pass before the key is up.
                    const float braking = speed / controller->friction + speed * 4.0f / 60.0f;
                    return left * along <= 0.0f || std::fabs(left) <= braking + reach * 0.3f;
                },
                1200);
            KeyUp(key);
            FramesUntil([&] { return std::fabs(physics->velocity.x) + std::fabs(physics->velocity.y) < 0.05f; },
                        240);
        }
        return false;
    }

    // The nearest usable node that gives the item.
    ResourceInteractable* NearestNode(const std::string& item)
    {
        ResourceInteractable* best = nullptr;
        float bestDistance = 0.0f;
        for (Interactable* candidate : Interactable::LiveInteractables())
        {
            auto* node = dynamic_cast<ResourceInteractable*>(candidate);
            if (!node || !node->interactable || !node->enabled || !node->GetOwner()->IsEnabled() ||
                ResourceInventorySystem::ToUpper(node->itemType) != item)
                continue;
            Vec2 at = At(node);
            Vec2 from = PlayerAt();
            const float distance = (at.x - from.x) * (at.x - from.x) + (at.y - from.y) * (at.y - from.y);
            if (!best || distance < bestDistance)
            {
                best = node;
                bestDistance = distance;
            }
        }
        return best;
    }

    // Presses E at the interactable until the condition holds; the interactor's delay passes between.
    bool UseUntil(const Interactable* thing, const std::function<bool()>& done, int presses)
    {
        for (int i = 0; i < presses && !done(); ++i)
        {
            if (!WalkTo(At(thing), thing->distance * 0.5f))
                return false;
            Press('E');
            Frames(20);
        }
        return done();
    }

    bool Gather(const std::string& item, int wanted)
    {
        for (int node = 0; node < 8 && Count(item) < wanted; ++node)
        {
            ResourceInteractable* found = NearestNode(item);
            if (!found)
            {
                Frames(60);
                continue;
            }
            UseUntil(found, [&] { return Count(item) >= wanted || !found->interactable; }, 8);
        }
        return Count(item) >= wanted;
    }
};

bool TitleColoured(int r, int g, int b)
{
    return r >= 238 && Near(g, 230, 10) && Near(b, 158, 16); // the title's (0.98, 0.9, 0.62)
}
}

TEST(Playthrough, OptionsFromTheMainMenuStandClearOfTheTitle)
{
    const std::string why = Testing::WhyNoDesktop();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(EngineCore::GetInstance().systems.empty());
    ShippedGame game;
    ASSERT_TRUE(game.Launch("MainMenu"));
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Play") && game.Find("Title"); }, 60));
    game.Frames(10);

    // The title is on the main menu, where the check below can see it.
    float unit = 0.0f;
    Vec2 title = game.OnScreen(game.Find("Title"), &unit);
    Shot menu = game.Capture("main-menu");
    ASSERT_GT(unit, 0.0f);
    EXPECT_GT(menu.Count(static_cast<int>(title.x - 200 * unit), static_cast<int>(title.y - 15 * unit),
                         static_cast<int>(title.x + 200 * unit), static_cast<int>(title.y + 15 * unit),
                         TitleColoured),
              40)
        << "the title is drawn in its colour";

    // Down to "Options", then E.
    ASSERT_TRUE(game.Focus());
    game.Press(VirtualKey::Down);
    game.Press('E');
    Object* options = nullptr;
    ASSERT_TRUE(game.FramesUntil(
        [&] {
            options = game.Find("OptionsMenu");
            Object* mainMenu = game.Find("MainMenu");
            return options && options->IsEnabled() && mainMenu && !mainMenu->IsEnabled();
        },
        120))
        << "Options opens and the main menu closes";
    game.Frames(10);

    Object* fullscreen = options->GetChild("Fullscreen");
    ASSERT_NE(fullscreen, nullptr);
    Vec2 button = game.OnScreen(fullscreen);
    Shot shot = game.Capture("options");
    // The button's row, a good way either side of its label: no pixel of the title's colour.
    const int titlePixels = shot.Count(static_cast<int>(button.x - 200 * unit), static_cast<int>(button.y - 24 * unit),
                                       static_cast<int>(button.x + 200 * unit), static_cast<int>(button.y + 24 * unit),
                                       TitleColoured);
    EXPECT_EQ(titlePixels, 0) << "title pixels over the Fullscreen button";
    // The label itself is drawn: its near-white letters are there.
    const int labelPixels = shot.Count(static_cast<int>(button.x - 120 * unit), static_cast<int>(button.y - 16 * unit),
                                       static_cast<int>(button.x + 120 * unit), static_cast<int>(button.y + 16 * unit),
                                       [](int r, int g, int b) { return r >= 240 && g >= 232 && b >= 205; });
    EXPECT_GT(labelPixels, 20) << "the Fullscreen label is drawn";

    // The slider says how it is used while it is selected: two rows down, and after E.
    game.Press(VirtualKey::Down);
    game.Press(VirtualKey::Down);
    Object* hint = options->GetChild("VolumeHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(game.FramesUntil([&] { return hint->GetComponent<UIText>()->enabled; }, 60));
    Vec2 line = game.OnScreen(hint);
    Shot hinted = game.Capture("slider-hint");
    EXPECT_GT(hinted.Count(static_cast<int>(line.x - 250 * unit), static_cast<int>(line.y - 12 * unit),
                           static_cast<int>(line.x + 250 * unit), static_cast<int>(line.y + 12 * unit),
                           [](int r, int g, int b) { return Near(r, 191, 10) && Near(g, 199, 10) && Near(b, 184, 10); }),
              40)
        << "the hint is written under the menu";
    game.Press('E');
    Object* grabHint = options->GetChild("VolumeGrabHint");
    EXPECT_TRUE(game.FramesUntil(
        [&] { return grabHint->GetComponent<UIText>()->enabled && !hint->GetComponent<UIText>()->enabled; }, 60));
    game.Press('E');
    game.Press(VirtualKey::Down);
    EXPECT_TRUE(game.FramesUntil(
        [&] { return !grabHint->GetComponent<UIText>()->enabled && !hint->GetComponent<UIText>()->enabled; }, 60))
        << "the hints go with the selection";
}

TEST(Playthrough, FromTheMainMenuToTheElderThanksAndBackToTheFinishedMeadow)
{
    const std::string why = Testing::WhyNoDesktop();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(EngineCore::GetInstance().systems.empty());
    ShippedGame game;
    ASSERT_TRUE(game.Launch("MainMenu"));
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Play") != nullptr; }, 60)) << "a new game's menu";
    game.Frames(10);
    ASSERT_TRUE(game.Focus());
    game.Press('E');
    ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Meadow") && game.Player(); }, 300));
    game.Frames(10);

    // The developer's walking cheat (Ctrl+M) lets the walk ignore the walls on the way to the elder.
    game.Press('M', VirtualKey::Control);
    PlayerCheat* cheat = game.Player()->GetComponent<PlayerCheat>();
    ASSERT_NE(cheat, nullptr);
    ASSERT_TRUE(game.FramesUntil([&] { return cheat->active; }, 30)) << "Ctrl+M";

    // Enough for the hammer and for the elder's timber, then the hammer at the workbench.
    ASSERT_TRUE(game.Gather("WOOD", 6)) << "wood: " << game.Count("WOOD");
    ASSERT_TRUE(game.Gather("STONE", 4)) << "stone: " << game.Count("STONE");
    Object* workbench = game.Find("Workbench");
    ASSERT_NE(workbench, nullptr);
    ASSERT_TRUE(game.UseUntil(workbench->GetComponent<CraftingInteractable>(),
                              [&] { return game.Count("HAMMER") >= 1; }, 5))
        << "the workbench makes a hammer";

    // The timber for the elder; then the berries he asks for next.
    GoalSystem* goals = game.engine.GetSystem<GoalSystem>();
    Object* elder = game.Find("Elder");
    Object* berryGoal = game.Find("ElderBerryGoal");
    ASSERT_TRUE(elder && berryGoal);
    ASSERT_TRUE(game.UseUntil(elder->GetComponent<GoalInteractable>(),
                              [&] { return goals->currentGoal.key == "ElderBerriesDelivered"; }, 5))
        << "the timber is delivered";
    ASSERT_TRUE(game.Gather("BERRY", 4)) << "berries: " << game.Count("BERRY");
    Object* message = game.Find("ClosingMessageThanks");
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->GetComponent<UIText>()->enabled) << "no thanks before the end";
    ASSERT_TRUE(game.UseUntil(berryGoal->GetComponent<GoalInteractable>(),
                              [&] { return message->GetComponent<UIText>()->enabled; }, 5))
        << "the berries are delivered and the elder thanks the player";

    // The thanks on its plank: parchment with dark letters at the top of the screen.
    game.Frames(2);
    float unit = 0.0f;
    Vec2 plank = game.OnScreen(game.Find("ClosingMessage"), &unit);
    Shot thanks = game.Capture("thanks");
    const int x0 = static_cast<int>(plank.x - 200 * unit), x1 = static_cast<int>(plank.x + 200 * unit);
    const int y0 = static_cast<int>(plank.y - 25 * unit), y1 = static_cast<int>(plank.y + 25 * unit);
    const int box = (x1 - x0) * (y1 - y0);
    EXPECT_GT(thanks.Count(x0, y0, x1, y1, [](int r, int g, int b) { return r > 200 && g > 190 && b > 160; }),
              box / 3)
        << "the plank";
    EXPECT_GT(thanks.Count(x0, y0, x1, y1, [](int r, int g, int b) { return r < 130 && g < 110 && b < 90; }), 300)
        << "the letters";
    EXPECT_EQ(goals->currentGoal.key, "ElderThanks") << "the panel shows every goal done";

    // Quit from the pause screen: Escape, up to "Quit", E.
    ASSERT_TRUE(game.Focus());
    game.Press(VirtualKey::Escape);
    game.Press(VirtualKey::Up);
    game.Press('E');
    ASSERT_TRUE(game.FramesUntil([&] { return !game.engine.enabled; }, 600)) << "\"Quit\" stops the game";
    game.Stop(); // every system exits: the saves are written

    // Started again: "Continue" is selected and leads to the finished Meadow.
    ASSERT_TRUE(game.Launch("MainMenu"));
    ASSERT_TRUE(game.FramesUntil([&] { return game.Find("Continue") != nullptr; }, 60)) << "the save is found";
    game.Frames(10);
    ASSERT_TRUE(game.Focus());
    game.Press('E');
    ASSERT_TRUE(game.FramesUntil([&] { return game.InScene("Meadow") && game.Player(); }, 300));
    goals = game.engine.GetSystem<GoalSystem>();
    Object* panel = game.Find("GoalPanel");
    ASSERT_NE(panel, nullptr);
    GoalUI* ui = panel->GetComponent<GoalUI>();
    ASSERT_TRUE(game.FramesUntil(
        [&] {
            if (ui->bars.size() < 3)
                return false;
            for (const GoalUI::Bar& bar : ui->bars)
                if (bar.fill < 0.995f)
                    return false;
            return true;
        },
        900))
        << "every bar of the finished goal fills";
    EXPECT_EQ(goals->currentGoal.key, "ElderThanks");
    EXPECT_FALSE(game.Find("ClosingMessageThanks")->GetComponent<UIText>()->enabled) << "the meadow is free";
    EXPECT_FALSE(game.Find("GoalGuideArrow")->GetComponent<Sprite>()->enabled) << "nothing left to point at";
    EXPECT_FALSE(game.Find("ElderBerryGoal")->GetComponent<GoalInteractable>()->enabled);

    // The portrait is the elder: his green robe and white hair, not a black square.
    Object* portrait = panel->GetChild("NPCIndicator");
    ASSERT_TRUE(portrait && portrait->IsEnabled());
    Vec2 face = game.OnScreen(portrait, &unit);
    Shot finished = game.Capture("finished");
    const int px0 = static_cast<int>(face.x - 26 * unit), px1 = static_cast<int>(face.x + 26 * unit);
    const int py0 = static_cast<int>(face.y - 26 * unit), py1 = static_cast<int>(face.y + 26 * unit);
    EXPECT_GT(finished.Count(px0, py0, px1, py1,
                             [](int r, int g, int b) { return Near(r, 92, 12) && Near(g, 138, 12) && Near(b, 78, 12); }),
              30)
        << "the robe";
    EXPECT_GT(finished.Count(px0, py0, px1, py1,
                             [](int r, int g, int b) { return Near(r, 226, 12) && Near(g, 224, 12) && Near(b, 214, 12); }),
              20)
        << "the hair";
    EXPECT_LT(finished.Count(px0, py0, px1, py1, [](int r, int g, int b) { return r + g + b < 40; }),
              (px1 - px0) * (py1 - py0) / 4)
        << "no black square";
}
