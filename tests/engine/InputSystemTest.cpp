// Key states across frames, driven through the real pump with SDL's event queue and a stand-in window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/PlatformSystem.h"
#include "tests/support/WindowTesting.h"

using namespace R37;
using namespace R37::Platform;
using R37::Testing::PushKey;

namespace
{
// Updated after PlatformSystem, like every system and object that reads input.
class KeyWatcher : public BaseSystem
{
public:
    KeyWatcher() : BaseSystem("KeyWatcher") {}
    // Records one string per engine update for key 'X', such as "down+triggered" on the first
    // frame of a press, so each test can compare its whole frame history in one check.
    void Update(float) override
    {
        InputSystem* input = EngineCore::GetInstance().GetSystem<InputSystem>();
        std::string state;
        state += input->IsKeyDown('X') ? "down" : "up";
        if (input->IsKeyTriggered('X'))
            state += "+triggered";
        if (input->IsKeyReleased('X'))
            state += "+released";
        frames.push_back(state);
    }
    std::vector<std::string> frames;
};

class InputSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The systems are added in this order, and the expected frame strings below rely on it:
        // input's update runs before the platform pump writes key states, and the watcher reads
        // after both.
        input = engine.AddSystem<InputSystem>();
        platform = engine.AddSystem<PlatformSystem>();
        watcher = engine.AddSystem<KeyWatcher>();
        platform->windowHandle = Testing::StandInWindow(true);
        // This runs after the window is set. Hook below calls the first entry of
        // platform->messageHooks, and at throws std::out_of_range if no hook is registered.
        input->Initialize();
    }
    // The engine is a process-wide singleton, so its systems are reset before the next test adds
    // its own.
    void TearDown() override { Testing::ResetEngine(); }

    bool Hook(uint32_t message, WParam wParam, LParam lParam = 0)
    {
        // Calls the hook directly, without going through SDL's queue. The return value is what
        // each step's answer is compared with.
        return platform->messageHooks.at(0)(platform->windowHandle, message, wParam, lParam);
    }

    EngineCore& engine = EngineCore::GetInstance();
    Testing::EventQueue queue;
    InputSystem* input = nullptr;
    PlatformSystem* platform = nullptr;
    KeyWatcher* watcher = nullptr;
};
}

TEST_F(InputSystemTest, HookSetsAndClearsKeysAndButtons)
{
    struct Step
    {
        const char* what;
        uint32_t message;
        WParam wParam;
        int key;         // entry to look at
        bool down;       // its state afterwards
        bool answer;
    };
    // The rows run in order on shared state. The Alt+X row finds X already up from the key-up row
    // before it. The left and middle buttons are never released, which the checks after the loop
    // rely on.
    const Step steps[] = {
        {"key down", Message::KeyDown, 'X', 'X', true, true},
        {"repeat", Message::KeyDown, 'X', 'X', true, true},
        {"key up", Message::KeyUp, 'X', 'X', false, true},
        {"Alt+X leaves X up", Message::SysKeyDown, 'X', 'X', false, true},
        {"F10 down", Message::SysKeyDown, VirtualKey::F10, VirtualKey::F10, true, true},
        {"F10 up", Message::SysKeyUp, VirtualKey::F10, VirtualKey::F10, false, true},
        {"C down", Message::KeyDown, 'C', 'C', true, true},
        {"C released while Alt is held", Message::SysKeyUp, 'C', 'C', false, true},
        {"left button", Message::LeftButtonDown, 0, VirtualKey::LeftButton, true, true},
        {"right button", Message::RightButtonDown, 0, VirtualKey::RightButton, true, true},
        {"middle button", Message::MiddleButtonDown, 0, VirtualKey::MiddleButton, true, true},
        {"right button up", Message::RightButtonUp, 0, VirtualKey::RightButton, false, true},
        {"anything else", Message::MouseMove, 0, 0, false, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Hook(step.message, step.wParam), step.answer);
        EXPECT_EQ(input->currentKeys[step.key], step.down);
    }
    EXPECT_TRUE(input->currentKeys[VirtualKey::LeftButton]);
    EXPECT_TRUE(input->currentKeys[VirtualKey::MiddleButton]);
    EXPECT_FALSE(input->IsKeyDown(-1));
    EXPECT_FALSE(input->IsKeyDown(256)) << "codes from bad data read as up";
}

TEST_F(InputSystemTest, WheelShowsForOneFrameInWholeNotches)
{
    struct Case
    {
        int delta;
        int notches;
    };
    for (Case c : {Case{-120, -1}, Case{240, 2}, Case{-60, 0}, Case{-250, -2}})
    {
        SCOPED_TRACE(c.delta);
        // The delta goes in the high 16 bits of wParam as a signed 16-bit value, so -120 becomes
        // 0xFF88 before the shift. Notches are whole multiples of 120 rounded toward zero: -60
        // gives 0 and -250 gives -2.
        EXPECT_TRUE(Hook(Message::MouseWheel, WParam(uint16_t(int16_t(c.delta))) << 16));
        engine.Update(0.0f);
        EXPECT_EQ(input->wheel, c.notches);
        // A second update with no wheel message brings the value back to zero, so the wheel shows
        // for one frame only.
        engine.Update(0.0f);
        EXPECT_EQ(input->wheel, 0);
    }
}

TEST_F(InputSystemTest, KeyPressedDuringThePumpIsTriggeredThatFrameAndHeldAfter)
{
    PushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    engine.Update(0.0f);
    engine.Update(0.0f);
    PushKey(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X);
    engine.Update(0.0f);
    engine.Update(0.0f);
    EXPECT_EQ(watcher->frames, (std::vector<std::string>{"down+triggered", "down", "up+released", "up"}));
}

// Both events are handled within one pump. X is therefore up in both the previous and the current
// state, and neither triggered nor released fires.
TEST_F(InputSystemTest, PressAndReleaseInOnePumpNeverReadsDown)
{
    PushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    PushKey(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X);
    engine.Update(0.0f);
    engine.Update(0.0f);
    EXPECT_EQ(watcher->frames, (std::vector<std::string>{"up", "up"}));
}

TEST_F(InputSystemTest, LosingFocusReleasesHeldKeysAndReturningDoesNotPressThem)
{
    PushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    engine.Update(0.0f);
    Testing::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    engine.Update(0.0f); // the pump learns of the loss
    engine.Update(0.0f); // input clears on its next update
    Testing::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Regaining focus presses no key, so X stays up even though no key-up for it was ever sent.
    engine.Update(0.0f);
    engine.Update(0.0f);
    EXPECT_EQ(watcher->frames,
              (std::vector<std::string>{"down+triggered", "down", "up+released", "up", "up"}));
}

TEST_F(InputSystemTest, DisabledSystemIsFrozen)
{
    PushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X);
    engine.Update(0.0f);
    // From here the pushed X key-up and C key-down change nothing, as the checks on currentKeys
    // below show.
    input->enabled = false;
    PushKey(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X);
    PushKey(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C);
    engine.Update(0.0f);
    engine.Update(0.0f);
    EXPECT_TRUE(input->currentKeys['X']);
    EXPECT_FALSE(input->currentKeys['C']);
    EXPECT_FALSE(input->previousKeys['X']) << "Update is skipped too, so the previous state stays";
    // Current X stays down while previous X stays frozen up, so every frame still reads as a fresh
    // press.
    EXPECT_EQ(watcher->frames, (std::vector<std::string>{"down+triggered", "down+triggered", "down+triggered"}));
}
