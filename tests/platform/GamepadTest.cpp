// The pad layer against a pad SDL believes in: buttons onto their bits, axes and triggers into the pad
// state's ranges, rumble passed through, and slots kept across plugging, whoever pumps SDL's events.
#include <gtest/gtest.h>

#include "platform/Gamepad.h"
#include "platform/Window.h"
#include "tests/support/VirtualPad.h"
#include "tests/support/WindowTesting.h"

using namespace R37::Platform;
using R37::Testing::VirtualPad;

namespace
{
// Each test plugs VirtualPads as it needs, and ShutdownPads runs after it, so the next test's
// slots start empty.
class GamepadTest : public testing::Test
{
protected:
    void TearDown() override { ShutdownPads(); }

    // UpdatePads runs before each read so the state reflects the pad's latest input; an empty slot
    // fails the test and returns a default state.
    PadState Read(int slot = 0)
    {
        UpdatePads();
        PadState state;
        EXPECT_TRUE(XInputGetState(slot, state)) << "slot " << slot;
        return state;
    }

    R37::Testing::EventQueue queue;
    VirtualPad pad;
};
}

TEST_F(GamepadTest, EachButtonSetsItsOwnBit)
{
    struct Case
    {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    // The d-pad takes bits 0–3, Start and Back come next, then the stick clicks, the shoulders at
    // 0x0100 and 0x0200, and A, B, X and Y in the top four bits; 0x0400 and 0x0800 belong to no
    // button here.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},        {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_A, 0x1000},            {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},            {SDL_CONTROLLER_BUTTON_Y, 0x8000},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0x0000}, // the system's button is not the game's
    };
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    EXPECT_EQ(Read().buttons, 0);
    // Each button is released before the next, so every read shows exactly one bit.
    for (const Case& c : cases)
    {
        pad.SetButton(c.button, true);
        EXPECT_EQ(Read().buttons, c.bit) << SDL_GameControllerGetStringForButton(c.button);
        pad.SetButton(c.button, false);
    }
}

TEST_F(GamepadTest, SticksPointUpAndTriggersRunToFullByte)
{
    struct Case
    {
        SDL_GameControllerAxis axis;
        Sint16 raw;
        int16_t PadState::*thumb; // null: a trigger
        int expected;
    };
    // Y axes flip sign so up is positive; raw -32768 has no 16-bit negation and ends at 32767.
    // Triggers map SDL's full range onto 0–255, so a raw 0 lands at 127.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, &PadState::thumbLX, 32767},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, &PadState::thumbLX, -32768},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, &PadState::thumbLY, 32767}, // full up
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, &PadState::thumbLY, -32767}, // full down
        {SDL_CONTROLLER_AXIS_RIGHTX, -1000, &PadState::thumbRX, -1000},
        {SDL_CONTROLLER_AXIS_RIGHTY, 1000, &PadState::thumbRY, -1000},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MAX, nullptr, 255},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN, nullptr, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, nullptr, 127}, // half pulled
    };
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    for (const Case& c : cases)
    {
        pad.Release();
        pad.SetAxis(c.axis, c.raw);
        PadState state = Read();
        // A member pointer picks the stick field; without one, the axis chooses which trigger.
        int actual = c.thumb ? state.*c.thumb
                     : c.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? state.leftTrigger
                                                                 : state.rightTrigger;
        EXPECT_EQ(actual, c.expected) << SDL_GameControllerGetStringForAxis(c.axis) << " " << c.raw;
    }
}

TEST_F(GamepadTest, PacketNumberMovesOnlyWhenInputChanges)
{
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    uint32_t first = Read().packetNumber;
    // Reading again with no input change keeps the same number.
    EXPECT_EQ(Read().packetNumber, first);
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_NE(Read().packetNumber, first);
}

TEST_F(GamepadTest, MotorSpeedsReachThePadAndAnEmptySlotRefuses)
{
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    UpdatePads();
    PadVibration vibration;
    vibration.leftMotorSpeed = 65535;
    vibration.rightMotorSpeed = 1000;
    EXPECT_TRUE(XInputSetState(0, vibration));
    // The left speed reaches lowMotor and the right reaches highMotor, unscaled.
    EXPECT_EQ(pad.lowMotor, 65535);
    EXPECT_EQ(pad.highMotor, 1000);
    EXPECT_TRUE(XInputSetState(0, PadVibration()));
    EXPECT_EQ(pad.lowMotor, 0);
    EXPECT_EQ(pad.highMotor, 0);

    // Slot 1 holds no pad, and -1 and PadSlotCount lie outside the slots, so all three are
    // refused.
    EXPECT_FALSE(XInputSetState(1, vibration));
    EXPECT_FALSE(XInputSetState(-1, vibration));
    EXPECT_FALSE(XInputSetState(PadSlotCount, vibration));
}

// Plugging while the window's pump drains SDL's queue (device events included) every frame.
TEST_F(GamepadTest, PadsKeepTheirSlotsAcrossPlugging)
{
    VirtualPad second;
    // Drains everything the window layer hands out, device events included, as a game's frame loop
    // would.
    auto pump = [] {
        WindowMessage message;
        while (NextMessage(nullptr, message))
        {
        }
    };
    // One character per slot, P where XInputGetState answers; the starting four dashes show
    // PadSlotCount is four.
    auto occupied = [&] {
        UpdatePads();
        std::string slots;
        PadState state;
        for (int slot = 0; slot < PadSlotCount; ++slot)
            slots += XInputGetState(slot, state) ? 'P' : '-';
        return slots;
    };

    EXPECT_EQ(occupied(), "----");
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    pump();
    EXPECT_EQ(occupied(), "P---");
    ASSERT_TRUE(second.Plug()) << SDL_GetError();
    pump();
    EXPECT_EQ(occupied(), "PP--");

    // The second pad stays in its slot when the first goes, and the first comes back to the free one.
    pad.Unplug();
    pump();
    // The first pad's slot frees while the second keeps slot 1.
    EXPECT_EQ(occupied(), "-P--");
    second.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Read(1).buttons, PadButton::B);
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    pump();
    EXPECT_EQ(occupied(), "PP--");
    // Slot 0 now reads the replugged first pad with nothing pressed, not the second pad still
    // holding B.
    EXPECT_EQ(Read(0).buttons, 0);
}
