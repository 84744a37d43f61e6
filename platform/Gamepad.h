// Gamepad: up to four game controllers over SDL2's game controller API, read and rumbled by user slot
// the way the game's controller code expects: a slot is taken by a pad when it is plugged in and kept
// until it is pulled out, buttons come as the desktop pad bitmask, sticks as signed 16-bit axes with y
// up, triggers as 0 to 255, and rumble as two 16-bit motor speeds that run until they are changed (SDL
// ends a rumble after about a minute at most; the game stops its own far sooner).
// Plugging is found by asking SDL's device list, not by reading its device events, so it works whoever
// pumps SDL's event queue. Only pads SDL knows as game controllers are used; plain joysticks are not.
// While the game's window exists without focus SDL passes on releases but no new presses, as the
// keyboard does. Knows nothing of the engine. Main thread only.
#pragma once

#include <cstdint>

namespace R37::Platform
{
constexpr int PadSlotCount = 4;

// Button bits of PadState::buttons.
namespace PadButton
{
constexpr uint16_t DPadUp = 0x0001;
constexpr uint16_t DPadDown = 0x0002;
constexpr uint16_t DPadLeft = 0x0004;
constexpr uint16_t DPadRight = 0x0008;
constexpr uint16_t Start = 0x0010;
constexpr uint16_t Back = 0x0020;
constexpr uint16_t LeftThumb = 0x0040;
constexpr uint16_t RightThumb = 0x0080;
constexpr uint16_t LeftShoulder = 0x0100;
constexpr uint16_t RightShoulder = 0x0200;
constexpr uint16_t A = 0x1000;
constexpr uint16_t B = 0x2000;
constexpr uint16_t X = 0x4000;
constexpr uint16_t Y = 0x8000;
}

struct PadState
{
    uint32_t packetNumber = 0; // changes whenever the pad's input changed since the previous read
    uint16_t buttons = 0;      // PadButton bits
    uint8_t leftTrigger = 0;   // 0 released to 255 fully pulled
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;       // -32768 to 32767, x right, y up
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

struct PadVibration
{
    uint16_t leftMotorSpeed = 0;  // the low-frequency motor; 0 off, 65535 full
    uint16_t rightMotorSpeed = 0; // the high-frequency motor
};

// Brings SDL's view of the pads up to date (state and plugging) and gives new pads free slots; call once
// a frame before reading. Starts SDL's game controller subsystem on first use.
void UpdatePads();
// The state of the pad in the slot; false, with the state untouched, when the slot holds none.
bool XInputGetState(int slot, PadState& state);
// Sets both motors until the next call; false when the slot holds no pad. A pad without motors accepts
// any speed and stays still.
bool XInputSetState(int slot, const PadVibration& vibration);
// Closes every pad and stops SDL's game controller subsystem; the next call above starts it again.
void ShutdownPads();
}
