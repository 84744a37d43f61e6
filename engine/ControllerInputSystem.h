// ControllerInputSystem: the one game controller the game reads, through the pad layer of platform/.
// Uses the first of the four user slots holding a pad, polls it once a frame in Update, turns its sticks
// into dead-zone-corrected values and its buttons into fourteen entries for this frame and the last, and
// runs the vibration countdown. "Pause" stops the motors and refuses new vibrations until "Unpause".
// Direction entries come from the sticks only, never from the pad's own direction buttons.
//
// To vibrate (effect combos, settings): test isConnected, !isPaused and vibrationEnabled, set
// vibrationTimer to the duration and call SetMotorSpeeds; the countdown stops the motors.
#pragma once

#include <cstdint>

#include "engine/BaseSystem.h"
#include "engine/EventListener.h"
#include "engine/MathTypes.h"
#include "platform/Gamepad.h"

namespace R37
{
class GenericEvent;

// Index of an entry of ControllerInputSystem::buttons.
enum class GamepadButton : int32_t
{
    DpadUp = 0,       // either stick pushed up
    DpadDown = 1,     // either stick pushed down
    DpadLeft = 2,
    DpadRight = 3,
    Start = 4,
    Back = 5,
    LeftThumb = 6,    // stick pressed in
    RightThumb = 7,
    LeftShoulder = 8,
    RightShoulder = 9,
    A = 10,
    B = 11,
    X = 12,
    Y = 13
};
constexpr int32_t GamepadButtonCount = 14;

class ControllerInputSystem : public BaseSystem, public EventListener
{
public:
    ControllerInputSystem();
    // Stops the motors and closes the pads; the event registration goes with EventListener.
    ~ControllerInputSystem() override;

    void Read(Stream& stream) override;
    // Registers for "Pause"/"Unpause", then the first search and a poll with no time passed.
    void Initialize() override;
    // Polls, logs connection changes, then fills buttons and previousButtons.
    void Update(float dt) override;

    // Asks slots 0 to 3 in order; port becomes the first holding a pad, or -1. Whether one answered.
    bool FindController();
    // Reads the pad into sticks, triggers and raw state, and runs the vibration countdown. False when no
    // pad could be read: sticks, triggers and countdown keep their values, and a pad that stopped
    // answering leaves the raw state cleared.
    bool Poll(float dt);
    void OnPauseEvent(GenericEvent* event);
    // Both motors of the pad in use, 0 to 65535; does nothing without a pad.
    void SetMotorSpeeds(uint16_t left, uint16_t right);

    Vec2 leftStick;  // each axis -1 to 1, y up
    Vec2 rightStick;
    float leftTrigger = 0.0f; // 0 to 1
    float rightTrigger = 0.0f;
    bool buttons[GamepadButtonCount] = {};
    bool previousButtons[GamepadButtonCount] = {};
    int32_t port = -1;         // user slot of the pad in use; -1 when none
    Platform::PadState state;  // as last read
    Vec2 deadzone;             // "Deadzone": x for both x axes, y for both y axes
    float vibrationTimer = 0.0f; // seconds left of the running vibration
    bool isConnected = true;   // a pad answered at the last poll; set at start so a missing pad is logged once
    bool isPaused = true;      // no vibration before the first "Unpause"
    bool vibrationEnabled = true; // "Vibration Enabled"; the saved settings and the menu toggle write it
};
}
