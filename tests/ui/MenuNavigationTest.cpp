// Menu buttons: moving the selection with the direction actions, what each button tells its effects and
// when, and the timing rules that keep one press to one step.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/MenuWorld.h"
#include "ui/BaseButton.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
class MenuNavigationTest : public MenuWorld
{
protected:
    // A two-column menu:     Play    Extra
    //                        Quit
    // Quit's "DOWN" names a sibling that does not exist, "LEFT" one without a button.
    void SetUp() override
    {
        MenuWorld::SetUp();
        Object* menu = Make("MainMenu", nullptr);
        play = Item("Play", menu, {new ProbeEffect(&told)}, true);
        play->downButton = "Quit";
        play->rightButton = "Extra";
        extra = Item("Extra", menu, {new ProbeEffect(&told)});
        extra->leftButton = "Play";
        quit = Item("Quit", menu, {new ProbeEffect(&told)});
        quit->upButton = "Play";
        quit->downButton = "Nowhere";
        quit->leftButton = "Title";
        Make("Title", menu);
        Start(menu);
        Frame();
    }

    // The buttons that read input now or will from their next update.
    std::string Selected(bool pendingToo = true) const
    {
        std::string names;
        for (BaseButton* button : {play, extra, quit})
            if (button->isActive || (pendingToo && button->selectPending))
                names += (names.empty() ? "" : " ") + button->GetOwner()->name;
        return names;
    }
    std::string Active() const { return Selected(false); }

    std::vector<std::string> told;
    BaseButton* play = nullptr;
    BaseButton* extra = nullptr;
    BaseButton* quit = nullptr;
};
}

TEST_F(MenuNavigationTest, EachPressMovesTheSelectionOneStepAndLooksFollow)
{
    EXPECT_EQ(Shown(play), &lit);  // "Is Active" shows the lit look at start
    EXPECT_EQ(Shown(quit), &plain);
    EXPECT_TRUE(told.empty()) << "starting tells no effect";

    struct Step
    {
        std::vector<int> keys;
        const char* expected; // selected buttons after the frame
        const char* what;
    };
    const Step steps[] = {
        {{kDown}, "Quit", "the press hands over"},
        {{kDown}, "Quit", "held: no further step"},
        {{}, "Quit", "released"},
        {{kDown}, "Quit", "a neighbour that no sibling bears"},
        {{}, "Quit", ""},
        {{kLeft}, "Quit", "a sibling without a button"},
        {{}, "Quit", ""},
        {{kRight}, "Quit", "no neighbour that way"},
        {{}, "Quit", ""},
        {{kUp, kDown}, "Play", "up and down together: up is followed"},
        {{}, "Play", ""},
        {{kRight}, "Extra", "to the other column"},
        {{}, "Extra", ""},
    };
    for (const Step& step : steps)
    {
        Frame(step.keys);
        EXPECT_EQ(Selected(), step.expected) << step.what;
    }
    EXPECT_EQ(Shown(extra), &lit);
    EXPECT_EQ(Shown(play), &plain);
    EXPECT_EQ(Shown(quit), &plain);
    const std::vector<std::string> expected = {"Play unselect", "Quit select", "Quit unselect", "Play select",
                                               "Play unselect", "Extra select"};
    EXPECT_EQ(told, expected);
}

TEST_F(MenuNavigationTest, UseReachesTheEffectsOneUpdateLaterEvenAfterAMove)
{
    Frame({kUse});
    EXPECT_TRUE(told.empty()) << "the press only marks the use";
    Frame();
    EXPECT_EQ(told, std::vector<std::string>{"Play use"});

    // A move and a use in one frame: the selection moves, and Play is used once it is active again.
    told.clear();
    Frame({kDown, kUse});
    Frame();
    EXPECT_EQ(told, (std::vector<std::string>{"Play unselect", "Quit select"}));
    EXPECT_TRUE(play->interactPending);
    Frame({kUp});
    Frame(); // Play turns active
    Frame(); // and is told of the old use
    EXPECT_EQ(told.back(), "Play use");
    EXPECT_FALSE(play->interactPending);
}

TEST_F(MenuNavigationTest, PendingAndDisabledButtonsKeepTheirState)
{
    // Unselected while still pending: it turns active all the same.
    quit->SetSelected(true);
    quit->SetSelected(false);
    Frame();
    EXPECT_TRUE(quit->isActive);

    // Selected again while active: the next update only turns pending into active, reading nothing.
    play->SetSelected(false);
    quit->SetSelected(true);
    Frame({kUp});
    EXPECT_EQ(Active(), "Quit");

    // A disabled item keeps its flags and resumes, pending use included, when enabled again.
    Frame({kUse});
    quit->GetOwner()->enabled = false;
    Frame();
    Frame();
    EXPECT_TRUE(quit->interactPending);
    EXPECT_EQ(told.back(), "Quit select");
    quit->GetOwner()->enabled = true;
    Frame();
    EXPECT_EQ(told.back(), "Quit use");
}

TEST(BaseButtonDataTest, ReadsWritesAndClonesItsKeys)
{
    Stream stream;
    *stream.Json() = nlohmann::json::parse(R"({"Is Active": true, "Up Button": "A", "Down Button": "B",
        "Left Button": "C", "Right Button": "D", "Unselect Sprite": "NULL",
        "On Interact": [{"Events": [{"Key": "Used"}]}], "Is Active Typo": 3})");
    BaseButton button;
    button.Read(stream);
    EXPECT_TRUE(button.isActive);
    EXPECT_EQ(button.leftButton, "C");
    EXPECT_EQ(button.unselectSprite, nullptr);

    Stream written;
    button.Write(written);
    EXPECT_EQ((*written.Json())["Right Button"], "D");
    EXPECT_EQ((*written.Json())["On Interact"][0]["Events"][0]["Key"], "Used");
    EXPECT_FALSE(written.Json()->contains("Select Sprite")) << "looks are not written";

    std::unique_ptr<BaseComponent> copy(button.Clone());
    auto* clone = static_cast<BaseButton*>(copy.get());
    EXPECT_EQ(clone->upButton, "A");
    EXPECT_EQ(clone->onInteract.comboOwner, clone);
    EXPECT_TRUE(clone->effects.empty());

    // A wrong type is logged by the stream and leaves the default.
    Stream bad;
    *bad.Json() = nlohmann::json::parse(R"({"Is Active": "yes", "Up Button": 4})");
    BaseButton fresh;
    LogCapture log;
    fresh.Read(bad);
    EXPECT_FALSE(fresh.isActive);
    EXPECT_TRUE(fresh.upButton.empty());
}

namespace
{
// Notes, each time its button tells it of a use, whether the button's "On Interact" was playing then.
class PlayWatcher : public BaseButtonEffect
{
public:
    PlayWatcher() : BaseButtonEffect("PlayWatcher") {}
    BaseComponent* Clone() const override { return new PlayWatcher(*this); }
    void OnInteract() override
    {
        BaseButton* button = GetOwner()->GetComponent<BaseButton>();
        playingWhenTold.push_back(button->onInteract.playing);
    }
    std::vector<bool> playingWhenTold;
};

class ButtonComboTest : public MenuWorld
{
protected:
    static void GiveAnEffect(EffectCombo& combo) { combo.effects.emplace_back(); }
};
}

TEST_F(ButtonComboTest, OnInteractPlaysOncePerEffectAndOnSelectAtStartWhenActive)
{
    Object* menu = Make("Menu", nullptr);
    PlayWatcher* first = new PlayWatcher();
    PlayWatcher* second = new PlayWatcher();
    BaseButton* twoEffects = Item("TwoEffects", menu, {first, second}, true);
    BaseButton* noEffects = Item("NoEffects", menu, {}, true);
    BaseButton* idle = Item("Idle", menu);
    for (BaseButton* button : {twoEffects, noEffects, idle})
    {
        GiveAnEffect(button->onSelect);
        GiveAnEffect(button->onUnselect);
        GiveAnEffect(button->onInteract);
    }
    Start(menu);
    Frame(); // initialised and updated once
    EXPECT_TRUE(twoEffects->onSelect.playing) << "\"Is Active\": played at Initialize";
    EXPECT_TRUE(noEffects->onSelect.playing);
    EXPECT_FALSE(idle->onSelect.playing);
    for (BaseButton* button : {twoEffects, noEffects, idle})
        EXPECT_FALSE(button->onUnselect.playing) << button->GetOwner()->name;

    Frame({kUse});
    Frame();
    // The second effect is told after the first play: played once for each effect.
    EXPECT_EQ(first->playingWhenTold, std::vector<bool>{false});
    EXPECT_EQ(second->playingWhenTold, std::vector<bool>{true});
    EXPECT_TRUE(twoEffects->onInteract.playing);
    EXPECT_FALSE(noEffects->onInteract.playing) << "a button without effects never plays it";
}
