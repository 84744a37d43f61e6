// Button effects: the delayed action's timing, what each effect does when it acts (events, scene change,
// quitting, clearing the save, switching menus), and the four toggles flipping their settings where they
// are held while the button's looks follow.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EventListener.h"
#include "engine/GenericEvent.h"
#include "tests/support/VirtualPad.h"
#include "tests/ui/MenuWorld.h"
#include "ui/ChangeMenuButton.h"
#include "ui/ChangeSceneButton.h"
#include "ui/ClearSaveButton.h"
#include "ui/EventButton.h"
#include "ui/ExitGameButton.h"
#include "ui/MenuEffects.h"
#include "ui/ToggleButtons.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
struct Heard
{
    // Each event is recorded with its name, its sender and the frame counter's value at the time
    // it is heard.
    std::string name;
    const void* sender;
    int frame;
};

class EventRecorder : public EventListener
{
public:
    // The frame counter is held by reference, so each event is stamped with the fixture's count
    // when it arrives, not when the recorder was made.
    explicit EventRecorder(const int& frame_) : frame(frame_) { AddListener(nullptr, &EventRecorder::OnEvent); }
    void OnEvent(GenericEvent* event) { heard.push_back({event->name, event->sender, frame}); }
    const int& frame;
    std::vector<Heard> heard;
};

EventButton* MakeEventButton(const std::string& key, float delay, bool disableOnUse = false)
{
    EventButton* effect = new EventButton();
    effect->key = key;
    effect->delay = delay;
    effect->disableOnUse = disableOnUse;
    return effect;
}

class ButtonEffectTest : public MenuWorld
{
protected:
    void SetUp() override
    {
        MenuWorld::SetUp();
        recorder = std::make_unique<EventRecorder>(frame); // once the event system exists
    }
    void TearDown() override
    {
        // The recorder goes before the base teardown, the reverse of the order SetUp creates them
        // in.
        recorder.reset();
        // ExitGameButton clears the running flag, so it is restored for the next test.
        engine.enabled = true;
        MenuWorld::TearDown();
    }

    // A menu of one active item holding `effect`, after or before its button. Started by one frame.
    BaseButton* OneItem(BaseComponent* effect, bool effectFirst = false)
    {
        Object* menu = Make("Menu", nullptr);
        BaseButton* button = new BaseButton();
        button->isActive = true;
        button->unselectSprite = &plain;
        button->selectSprite = &lit;
        std::vector<BaseComponent*> components{new Sprite()};
        // Component order is update order. An effect placed before its button sees a use only on
        // the next frame, as the timing cases show.
        if (effectFirst)
            components.insert(components.end(), {effect, button});
        else
            components.insert(components.end(), {button, effect});
        Make("Item", menu, components);
        Start(menu);
        Frame();
        return button;
    }

    // Presses the use key for one frame, then lets go.
    void Use()
    {
        Frame({kUse});
        Frame();
    }

    std::unique_ptr<EventRecorder> recorder;
};
}

TEST_F(ButtonEffectTest, DelayedActionRunsOnceAfterItsDelay)
{
    struct Case
    {
        float delay;
        bool effectFirst;
        std::vector<int> pressFrames; // frames, after the start, in which the use key goes down
        int expectedFrame;            // of the one event, counted from the start; -1: none
        const char* what;
    };
    // Frames are counted from 1 after the start, so a press in loop pass 0 falls in frame 1. In
    // the last case, the second press is in frame 19 and 0.5 s is 30 frames, so the single event
    // lands at 49. The first countdown would have ended at 31 but was restarted before then.
    const Case cases[] = {
        {0.0f, false, {0}, 1, "after the button: the frame in which the button uses it"},
        {0.0f, true, {0}, 2, "before the button: the next frame"},
        {-1.0f, false, {0}, -1, "-1 never starts the countdown"},
        {-0.5f, false, {0}, 1, "other negative delays act at the next update"},
        {0.5f, false, {0, 18}, 19 + 30, "a second use restarts the countdown: one event 0.5 s after it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case begins with the previous case's objects gone and the recorder emptied.
        manager.Exit();
        recorder->heard.clear();
        BaseButton* button = OneItem(MakeEventButton("Go", c.delay), c.effectFirst);
        const int start = frame;
        for (int i = 0; i < 60; ++i)
        {
            bool press = std::find(c.pressFrames.begin(), c.pressFrames.end(), i) != c.pressFrames.end();
            Frame(press ? std::vector<int>{kUse} : std::vector<int>{});
        }
        if (c.expectedFrame < 0)
        {
            EXPECT_TRUE(recorder->heard.empty());
            continue;
        }
        ASSERT_EQ(recorder->heard.size(), 1u);
        EXPECT_EQ(recorder->heard[0].frame - start, c.expectedFrame);
        EXPECT_EQ(recorder->heard[0].name, "Go");
        // A dynamic_cast to const void* gives the address of the whole effect object, which is
        // compared with the sender it put in the event.
        EXPECT_EQ(recorder->heard[0].sender, dynamic_cast<const void*>(button->effects[0]));
    }
}

TEST_F(ButtonEffectTest, EachEffectActsWhereItsResultIsHeld)
{
    struct Case
    {
        std::function<BaseComponent*()> make;
        std::function<void()> check;
        const char* what;
    };
    // The saves start with one recorded event, so the clear has something to remove.
    saves->occurredEvents = {"MetTheElder"};
    const Case cases[] = {
        {[] { return new ExitGameButton(); }, [&] { EXPECT_FALSE(engine.enabled); }, "quit: the running flag"},
        {[] {
             auto* effect = new ChangeSceneButton();
             effect->sceneName = "Cave";
             return effect;
         },
         [&] {
             // The scene change is only requested here. The scene system takes it up later, during
             // its own update.
             ASSERT_NE(scenes->pending, nullptr);
             EXPECT_EQ(scenes->pending->name, "Cave");
             EXPECT_EQ(scenes->current, nullptr) << "the switch waits for the scene system's update";
         },
         "scene change pending"},
        {[] { return new ClearSaveButton(); },
         [&] {
             EXPECT_TRUE(saves->occurredEvents.empty());
             EXPECT_TRUE(saves->skipRecording);
         },
         "clear save, at once"},
        {[] { return MakeEventButton("", 0.0f); },
         [&] {
             ASSERT_EQ(recorder->heard.size(), 1u);
             EXPECT_EQ(recorder->heard[0].name, "");
         },
         "an empty key sends an empty name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        manager.Exit();
        OneItem(c.make());
        Use();
        c.check();
        // The quit case clears the running flag. It is set again so the next case's frames run.
        engine.enabled = true;
    }
}

TEST_F(ButtonEffectTest, DisableOnUseStopsTheButtonButKeepsItsPicture)
{
    // The 0.2 s delay is 12 frames at 60 per second. The 20 frames below let it run out, and the
    // use ignored in between keeps the count at one.
    BaseButton* button = OneItem(MakeEventButton("Close", 0.2f, true));
    Use();
    EXPECT_FALSE(button->isActive);
    EXPECT_EQ(Shown(button), &lit);
    Frame({kUse}); // no longer reads input
    Frame();
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(recorder->heard.size(), 1u);
}

TEST_F(ButtonEffectTest, ChangeMenuHandsTheSelectionToTheSiblingMenu)
{
    // Screen ─ MainMenu (Play, Options → "Options") and Options (Title without a button, Back, Sound).
    Object* screen = Make("Screen", nullptr);
    auto* mainEffects = new MenuEffects();
    auto* optionsEffects = new MenuEffects();
    mainEffects->outCombo.effects.emplace_back();
    optionsEffects->inCombo.effects.emplace_back();
    Object* mainMenu = Make("MainMenu", screen, {mainEffects});
    Object* options = Make("Options", screen, {optionsEffects});
    options->enabled = false;
    BaseButton* play = Item("Play", mainMenu);
    auto* change = new ChangeMenuButton();
    change->menu = "Options";
    // 0.1 s is six frames. The seven frames after Use's two go past it, and only then is the main
    // menu disabled.
    change->delayDisable = 0.1f;
    BaseButton* toOptions = Item("ToOptions", mainMenu, {change}, true);
    Make("Title", options);
    BaseButton* back = Item("Back", options);
    BaseButton* sound = Item("Sound", options, {}, true);
    Start(screen);
    Frame();

    Use();
    EXPECT_TRUE(options->enabled);
    // The handover may complete only on a later frame, so either a pending or an active selection
    // on Back counts.
    EXPECT_TRUE(back->selectPending || back->isActive) << "the first item with a button";
    EXPECT_FALSE(sound->isActive || sound->selectPending);
    EXPECT_FALSE(toOptions->isActive || play->isActive);
    EXPECT_TRUE(optionsEffects->inCombo.playing);
    EXPECT_TRUE(mainEffects->outCombo.playing);
    EXPECT_TRUE(mainMenu->enabled) << "left enabled for its way out";
    for (int i = 0; i < 7; ++i)
        Frame();
    EXPECT_FALSE(mainMenu->enabled);

    // A target that is not there: only "Out" plays and the button keeps the selection.
    mainMenu->enabled = true;
    mainEffects->outCombo.playing = false;
    change->menu = "Missing";
    // The second half reuses the same menu: main re-enabled, its out effect stopped, and the
    // selection put back on ToOptions before one settling frame.
    toOptions->SetSelected(true);
    Frame();
    Use();
    EXPECT_TRUE(mainEffects->outCombo.playing);
    EXPECT_TRUE(toOptions->isActive);
    for (int i = 0; i < 10; ++i)
        Frame();
    // With no menu named Missing, nothing asks for the main menu to be disabled, so it stays on
    // past the 0.1 s delay.
    EXPECT_TRUE(mainMenu->enabled);
}

TEST_F(ButtonEffectTest, TogglesFlipTheirSettingAndTheLooksFollow)
{
    struct Case
    {
        std::function<ToggleButton*()> make;
        std::function<void(bool)> set;
        std::function<bool()> get;
    };
    const Case cases[] = {
        {[] { return new ToggleAudioButton(); }, [&](bool on) { audio->volume = on ? 40.0f : 0.0f; },
         [&] { return audio->volume != 0.0f; }},
        {[] { return new ToggleFullscreenButton(); }, [&](bool on) { platform->SetFullscreen(on); },
         [&] { return platform->isFullscreen; }},
        {[] { return new ToggleShaderMotionButton(); }, [&](bool on) { graphics->d3d.shaderMotion = on; },
         [&] { return graphics->d3d.shaderMotion; }},
        {[] { return new ToggleVibrationButton(); }, [&](bool on) { controller->vibrationEnabled = on; },
         [&] { return controller->vibrationEnabled; }},
    };
    SpriteSource on{"On"}, selectedOn{"SelectedOn"}, off{"Off"}, selectedOff{"SelectedOff"};
    for (const Case& c : cases)
    {
        manager.Exit();
        ToggleButton* toggle = c.make();
        SCOPED_TRACE(toggle->name);
        toggle->onSprite = &on;
        toggle->selectedOnSprite = &selectedOn;
        toggle->offSprite = &off;
        toggle->selectedOffSprite = &selectedOff;
        // The setting is turned on before the item starts, so the toggle's first look comes from
        // the setting and not from a press.
        c.set(true);
        BaseButton* button = OneItem(toggle, true); // before the button, as the archetypes have it
        EXPECT_EQ(Shown(button), &selectedOn) << "the starting look is the setting's";
        EXPECT_EQ(button->unselectSprite, &on);

        Use();
        Frame(); // acts the frame after the use: it updates before its button
        EXPECT_FALSE(c.get());
        Frame(); // and shows it one update later
        EXPECT_EQ(Shown(button), &selectedOff);
        EXPECT_EQ(button->selectSprite, &selectedOff);
        EXPECT_EQ(button->unselectSprite, &off);

        // Changed elsewhere while another item holds the selection: the unselected look of the new state.
        button->SetSelected(false);
        // Turning the setting on from outside, with the button unselected, must bring back the
        // plain on picture at the next update.
        c.set(true);
        Frame();
        EXPECT_EQ(Shown(button), &on);
        EXPECT_EQ(button->selectSprite, &selectedOn);
    }
}

TEST_F(ButtonEffectTest, AudioToggleGoesToSilenceAndBackToFull)
{
    audio->volume = 40.0f;
    OneItem(new ToggleAudioButton());
    Use();
    EXPECT_EQ(audio->volume, 0.0f);
    Use();
    // From silence the toggle always goes to 100, not to the level held before muting.
    EXPECT_EQ(audio->volume, 100.0f) << "not the 40 it had";

    // Without focus the sound stays muted: the volume set aside for the return of focus changes.
    audio->isFocused = false;
    // While unfocused, the toggle flips the volume set aside for when focus returns. The live
    // volume stays at 0.
    audio->savedVolume = 100.0f;
    audio->volume = 0.0f;
    Use();
    EXPECT_EQ(audio->savedVolume, 0.0f);
    EXPECT_EQ(audio->volume, 0.0f);
}

TEST_F(ButtonEffectTest, VibrationOffStopsARunningRumbleAtOnce)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    controller->Initialize();
    ASSERT_NE(controller->port, -1);
    // The timer is set well into the future, so a rumble would still be running when the toggle
    // acts.
    controller->vibrationTimer = 5.0f;
    controller->SetMotorSpeeds(30000, 40000);
    // The virtual pad records the last motor speeds it was sent, so a stop shows up as zeros.
    ASSERT_EQ(pad.lowMotor, 30000);
    OneItem(new ToggleVibrationButton());
    Use();
    EXPECT_FALSE(controller->vibrationEnabled);
    EXPECT_EQ(pad.lowMotor, 0);
    EXPECT_EQ(pad.highMotor, 0);
}
