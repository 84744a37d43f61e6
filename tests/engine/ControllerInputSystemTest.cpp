// The controller system polling a pad SDL believes in, through the real pad layer: dead zones, the
// fourteen entries across frames, plugging and its log lines, the vibration countdown and pausing.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowTesting.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::VirtualPad;

namespace
{
// Drives the controller system with virtual pads. Each test plugs or unplugs a VirtualPad, sets
// its buttons and axes, and calls Update with a step of time. It then checks the system's public
// fields, the captured log text or the pad's motor values. The fixture adds an EventSystem and the
// controller system to the shared engine in SetUp and resets the engine in TearDown, so each test
// gets new systems. Pausing changes only through events sent by Send, and Frame is one sixtieth of
// a second.
constexpr float Frame = 1.0f / 60.0f;

class ControllerInputSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        events = engine.AddSystem<EventSystem>();
        controller = engine.AddSystem<ControllerInputSystem>();
    }
    // The engine is a single shared instance, so it is reset here to keep one test's systems out
    // of the next test.
    void TearDown() override { Testing::ResetEngine(); }

    // Wraps the name in a GenericEvent and delivers it through the event system; the vibration
    // test pauses and unpauses the controller this way.
    void Send(const char* name)
    {
        GenericEvent event(name);
        events->Send(&event);
    }
    bool Entry(GamepadButton button) const { return controller->buttons[static_cast<int32_t>(button)]; }
    // The direction entries as letters, in the order up, down, left, right.
    std::string Directions() const
    {
        std::string letters;
        const char names[] = "UDLR";
        // Entries 0 to 3 are read as the four directions, so up and right held together would give
        // "UR".
        for (int i = 0; i < 4; ++i)
            if (controller->buttons[i])
                letters += names[i];
        return letters;
    }

    EngineCore& engine = EngineCore::GetInstance();
    Testing::EventQueue queue;
    VirtualPad pad;
    EventSystem* events = nullptr;
    ControllerInputSystem* controller = nullptr;
};
}

TEST_F(ControllerInputSystemTest, DeadzonesShapeTheSticksAndTheSticksSetTheDirections)
{
    struct Case
    {
        const char* what;
        Vec2 deadzone;
        SDL_GameControllerAxis axis; // SDL's raw axis, y down; invalid: press the pad's own up button
        Sint16 raw;
        float expected; // the stick field the axis feeds
        const char* directions;
    };
    const SDL_GameControllerAxis none = SDL_CONTROLLER_AXIS_INVALID;
    // Traced through the table: raw 19660 is about 0.6 of full scale, and with a dead zone of 0.2
    // the expected 0.5 equals (0.6 - 0.2) / (1 - 0.2). With a dead zone only on y, raw -32768
    // reads as 1 upward and is expected as 1 - 0.3 = 0.7, without stretching. SDL's y grows
    // downward, so negative raw values give positive stick y.
    const Case cases[] = {
        {"rest without dead zone", {0, 0}, SDL_CONTROLLER_AXIS_LEFTX, 0, 0.0f, ""},
        {"full right, stretched back to 1", {0.2f, 0.2f}, SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.0f, "R"},
        {"inside the dead zone", {0.2f, 0.2f}, SDL_CONTROLLER_AXIS_LEFTX, 3000, 0.0f, ""},
        {"full left limited to -1", {0.2f, 0.2f}, SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.0f, "L"},
        {"halfway, stretched", {0.2f, 0.2f}, SDL_CONTROLLER_AXIS_LEFTX, 19660, 0.5f, "R"},
        {"y-only dead zone: no stretch", {0, 0.3f}, SDL_CONTROLLER_AXIS_LEFTY, -32768, 0.7f, "U"},
        {"y-only dead zone still cuts", {0, 0.3f}, SDL_CONTROLLER_AXIS_LEFTY, -6000, 0.0f, ""},
        {"y-only dead zone leaves x", {0, 0.3f}, SDL_CONTROLLER_AXIS_LEFTX, 16384, 0.5f, "R"},
        {"down", {0, 0}, SDL_CONTROLLER_AXIS_LEFTY, 32767, -1.0f, "D"},
        {"right stick counts too", {0, 0}, SDL_CONTROLLER_AXIS_RIGHTY, -32768, 1.0f, "U"},
        {"dead zone of 1 reads 0, not NaN", {0.2f, 1.0f}, SDL_CONTROLLER_AXIS_LEFTY, -32768, 0.0f, ""},
        {"the pad's own up button sets nothing", {0, 0}, none, 0, 0.0f, ""},
    };
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    controller->Initialize();
    for (const Case& c : cases)
    {
        // Each case calls Release first so the previous case's axis or button does not carry into
        // it.
        pad.Release();
        if (c.axis == none)
            pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        else
            pad.SetAxis(c.axis, c.raw);
        // The dead zone is set before Update because Update is where the raw axes are shaped.
        controller->deadzone = c.deadzone;
        controller->Update(Frame);

        // The invalid-axis case falls to the last branch and checks left stick y, which must stay
        // 0 because the pad's own up button feeds neither the stick nor the directions.
        float actual = c.axis == SDL_CONTROLLER_AXIS_LEFTX    ? controller->leftStick.x
                       : c.axis == SDL_CONTROLLER_AXIS_LEFTY  ? controller->leftStick.y
                       : c.axis == SDL_CONTROLLER_AXIS_RIGHTY ? controller->rightStick.y
                                                              : controller->leftStick.y;
        EXPECT_NEAR(actual, c.expected, 1e-4f) << c.what;
        // The case with a dead zone of 1 is the one that could produce NaN, but the check runs for
        // every case.
        EXPECT_FALSE(std::isnan(controller->leftStick.x) || std::isnan(controller->leftStick.y)) << c.what;
        EXPECT_EQ(Directions(), c.directions) << c.what;
    }
}

TEST_F(ControllerInputSystemTest, ButtonsAndTriggersFollowThePadFrameByFrame)
{
    struct Case
    {
        SDL_GameControllerButton button;
        GamepadButton entry;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
        {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Back},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_A, GamepadButton::A},
        {SDL_CONTROLLER_BUTTON_B, GamepadButton::B},
        {SDL_CONTROLLER_BUTTON_X, GamepadButton::X},
        {SDL_CONTROLLER_BUTTON_Y, GamepadButton::Y},
    };
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    controller->Initialize();
    for (const Case& c : cases)
    {
        const int32_t index = static_cast<int32_t>(c.entry);
        const char* name = SDL_GameControllerGetStringForButton(c.button);
        // Each button takes three frames. Pressed, only its entry is set and previousButtons is
        // still clear. Held, both are set. Released, only previousButtons stays set, so
        // previousButtons lags buttons by one Update.
        pad.SetButton(c.button, true);
        controller->Update(Frame);
        // Only the pressed entry may be set; the previous case's button was released a frame
        // earlier, so its entry must already be clear.
        for (int32_t i = 0; i < GamepadButtonCount; ++i)
            EXPECT_EQ(controller->buttons[i], i == index) << name << " entry " << i;
        EXPECT_FALSE(controller->previousButtons[index]) << name;
        controller->Update(Frame);
        EXPECT_TRUE(controller->buttons[index] && controller->previousButtons[index]) << name;
        pad.SetButton(c.button, false);
        controller->Update(Frame);
        EXPECT_TRUE(!controller->buttons[index] && controller->previousButtons[index]) << name;
    }

    // A full left trigger must read 1 while the untouched right trigger stays 0.
    pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MAX);
    controller->Update(Frame);
    EXPECT_FLOAT_EQ(controller->leftTrigger, 1.0f);
    EXPECT_FLOAT_EQ(controller->rightTrigger, 0.0f);
}

TEST_F(ControllerInputSystemTest, PluggingIsLoggedOnceAtEachChange)
{
    controller->Initialize();
    {
        LogCapture log;
        controller->Update(Frame);
        controller->Update(Frame);
        // Two updates with no pad must print the prompt once, not once per frame.
        EXPECT_EQ(log.Text(), "[ControllerInputSystem] Please connect an Xbox 360 controller.\n");
    }
    EXPECT_FALSE(controller->isConnected);
    EXPECT_EQ(controller->port, -1);

    // Three pads take slots 0 to 2; the first two leave before the game looks again.
    VirtualPad second;
    VirtualPad third;
    ASSERT_TRUE(pad.Plug() && second.Plug() && third.Plug()) << SDL_GetError();
    // UpdatePads lets the platform see all three pads before two are unplugged, so the remaining
    // pad keeps slot 2.
    Platform::UpdatePads();
    pad.Unplug();
    second.Unplug();
    {
        LogCapture log;
        controller->Update(Frame);
        controller->Update(Frame);
        // The log counts ports from 1 while the port field counts from 0, so slot 2 is logged as
        // port 3.
        EXPECT_EQ(log.Text(), "[ControllerInputSystem] Controller connected on port 3\n");
    }
    EXPECT_TRUE(controller->isConnected);
    EXPECT_EQ(controller->port, 2);

    // One frame with A held and the stick pushed up, read while the third pad is still plugged,
    // leaves the values that the checks below find after unplugging.
    third.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    third.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    controller->Update(Frame);
    third.Unplug();
    {
        LogCapture log;
        controller->Update(Frame);
        EXPECT_EQ(log.Text(), "[ControllerInputSystem] Please connect an Xbox 360 controller.\n");
    }
    EXPECT_EQ(controller->port, -1);
    // The failed read cleared the raw buttons; the sticks keep their last values, so the direction
    // entries stay stale, and every reader tests isConnected first.
    EXPECT_FALSE(Entry(GamepadButton::A));
    // One more Update without any pad still derives DpadUp from the stick's last upward value.
    controller->Update(Frame);
    EXPECT_TRUE(Entry(GamepadButton::DpadUp));
}

TEST_F(ControllerInputSystemTest, StartingWithAPadLogsNothing)
{
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    // The capture starts before Initialize, so any line Initialize printed would also fail the
    // empty check.
    LogCapture log;
    controller->Initialize();
    controller->Update(Frame);
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(controller->isConnected);
    EXPECT_EQ(controller->port, 0);
}

TEST_F(ControllerInputSystemTest, VibrationRunsOutAndPauseStopsItAtOnce)
{
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    controller->Initialize();
    // Paused until the first "Unpause": starters refuse to vibrate.
    EXPECT_TRUE(controller->isPaused);
    Send("Unpause");
    EXPECT_FALSE(controller->isPaused);

    // The timer is set before the motors start, so later updates count down from the given
    // seconds.
    auto vibrate = [&](float seconds) {
        controller->vibrationTimer = seconds;
        controller->SetMotorSpeeds(30000, 40000);
    };
    vibrate(0.5f);
    EXPECT_EQ(pad.lowMotor, 30000);
    EXPECT_EQ(pad.highMotor, 40000);
    // Traced from 0.5 seconds: after the first 0.3-second Update, 0.2 remains and the motors keep
    // running. After the second, the countdown has passed zero and both motors are stopped.
    controller->Update(0.3f);
    EXPECT_EQ(pad.lowMotor, 30000) << "still running";
    controller->Update(0.3f);
    EXPECT_EQ(pad.lowMotor, 0);
    EXPECT_EQ(pad.highMotor, 0);

    vibrate(5.0f);
    Send("UnpauseMenu"); // other names change nothing
    EXPECT_FALSE(controller->isPaused);
    EXPECT_EQ(pad.lowMotor, 30000);
    // Pause must stop the motors at once, with 5 seconds still on the timer and no Update in
    // between.
    Send("Pause");
    EXPECT_TRUE(controller->isPaused);
    EXPECT_EQ(pad.lowMotor, 0);
    EXPECT_EQ(pad.highMotor, 0);

    // After Unpause, a new vibration survives a 0.1-second Update, so the earlier pause leaves
    // nothing behind that keeps the motors off.
    Send("Unpause");
    vibrate(0.5f);
    controller->Update(0.1f);
    EXPECT_EQ(pad.lowMotor, 30000);
    EXPECT_EQ(pad.highMotor, 40000);
}

TEST_F(ControllerInputSystemTest, ReadTakesDeadzoneAndVibrationAndKeepsDefaultsOnBadData)
{
    Testing::TempFolder folder;
    // Deadzone is read as a two-element array into x then y, and Vibration Enabled as a boolean.
    Stream good(folder.Write("good.json", R"({"Deadzone": [0.25, 0.1], "Vibration Enabled": false})"));
    controller->Read(good);
    EXPECT_FLOAT_EQ(controller->deadzone.x, 0.25f);
    EXPECT_FLOAT_EQ(controller->deadzone.y, 0.1f);
    EXPECT_FALSE(controller->vibrationEnabled);

    // This is a new system rather than the fixture's, so it starts from defaults: a zero dead zone
    // with vibration on. The string dead zone and the numeric flag must both be ignored.
    ControllerInputSystem defaults;
    Stream bad(folder.Write("bad.json", R"({"Deadzone": "wide", "Vibration Enabled": 1})"));
    defaults.Read(bad);
    EXPECT_FLOAT_EQ(defaults.deadzone.x, 0.0f);
    EXPECT_FLOAT_EQ(defaults.deadzone.y, 0.0f);
    EXPECT_TRUE(defaults.vibrationEnabled);
}
