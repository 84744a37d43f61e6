#include "engine/ControllerInputSystem.h"

#include <algorithm>
#include <iterator>

#include "engine/GenericEvent.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"

namespace R37
{
using namespace Platform;

namespace
{
struct ButtonBit
{
    GamepadButton entry;
    uint16_t bit;
};

// The entries read from the pad's buttons; the direction entries come from the sticks instead.
static const ButtonBit buttonBits[] = {
    {GamepadButton::Start,         PadButton::Start},         // start
    {GamepadButton::Back,          PadButton::Back},          // back
    {GamepadButton::LeftThumb,     PadButton::LeftThumb},     // left stick pressed
    {GamepadButton::RightThumb,    PadButton::RightThumb},    // right stick pressed
    {GamepadButton::LeftShoulder,  PadButton::LeftShoulder},  // left shoulder
    {GamepadButton::RightShoulder, PadButton::RightShoulder}, // right shoulder
    {GamepadButton::A,             PadButton::A},             // A
    {GamepadButton::B,             PadButton::B},             // B
    {GamepadButton::X,             PadButton::X},             // X
    {GamepadButton::Y,             PadButton::Y},             // Y
};

// One raw axis with the dead zone cut off the middle; the rest of the travel starts again at 0.
float DeadzoneAxis(int16_t raw, float deadzone)
{
    float value = std::max(float(raw) / 32767.0f, -1.0f);
    float magnitude = value < 0.0f ? -value : value;
    if (magnitude <= deadzone)
        return 0.0f;
    float sign = value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
    return sign * (magnitude - deadzone);
}

// A dead zone of 1 or more leaves the axis at 0, where stretching would only give NaN.
float Stretch(float axis, float deadzone)
{
    return deadzone < 1.0f ? axis * (1.0f / (1.0f - deadzone)) : axis;
}

bool& Entry(bool (&entries)[GamepadButtonCount], GamepadButton button)
{
    return entries[static_cast<int32_t>(button)];
}
}

ControllerInputSystem::ControllerInputSystem() : BaseSystem("ControllerInputSystem") {}

ControllerInputSystem::~ControllerInputSystem()
{
    // Closing a pad stops its motors.
    ShutdownPads();
}

void ControllerInputSystem::Read(Stream& stream)
{
    stream.Read("Deadzone", deadzone);
    stream.Read("Vibration Enabled", vibrationEnabled);
}

void ControllerInputSystem::Initialize()
{
    AddListener(nullptr, &ControllerInputSystem::OnPauseEvent);
    isConnected = true;
    FindController();
    Poll(0.0f);
}

void ControllerInputSystem::Update(float dt)
{
    bool answered = Poll(dt);
    if (answered && !isConnected)
    {
        isConnected = true;
        Trace(1) << "[ControllerInputSystem] Controller connected on port " << (port + 1) << "\n";
    }
    else if (!answered && isConnected)
    {
        isConnected = false;
        Trace(2) << "[ControllerInputSystem] Please connect an Xbox 360 controller.\n";
    }

    std::copy(std::begin(buttons), std::end(buttons), std::begin(previousButtons));

    // Without a pad these come from the last values read; readers test isConnected first.
    std::fill(buttons, buttons + 4, false);
    for (const Vec2& stick : {leftStick, rightStick})
    {
        if (stick.x < 0.0f)
            Entry(buttons, GamepadButton::DpadLeft) = true;
        if (stick.x > 0.0f)
            Entry(buttons, GamepadButton::DpadRight) = true;
        if (stick.y > 0.0f)
            Entry(buttons, GamepadButton::DpadUp) = true;
        if (stick.y < 0.0f)
            Entry(buttons, GamepadButton::DpadDown) = true;
    }
    for (const ButtonBit& entry : buttonBits)
        Entry(buttons, entry.entry) = (state.buttons & entry.bit) != 0;
}

bool ControllerInputSystem::FindController()
{
    PadState answer;
    for (int32_t slot = 0; slot < PadSlotCount; ++slot)
    {
        if (XInputGetState(slot, answer))
        {
            port = slot;
            return true;
        }
    }
    port = -1;
    return false;
}

bool ControllerInputSystem::Poll(float dt)
{
    // Fresh input and plugging now, not as of the window's last pump.
    UpdatePads();
    if (port == -1 && !FindController())
        return false;

    state = PadState();
    if (!XInputGetState(port, state))
    {
        port = -1;
        return false;
    }

    leftStick = Vec2{DeadzoneAxis(state.thumbLX, deadzone.x), DeadzoneAxis(state.thumbLY, deadzone.y)};
    rightStick = Vec2{DeadzoneAxis(state.thumbRX, deadzone.x), DeadzoneAxis(state.thumbRY, deadzone.y)};
    // Only an x dead zone turns the stretch on: a y-only dead zone leaves both axes as they are.
    if (deadzone.x > 0.0f)
    {
        for (Vec2* stick : {&leftStick, &rightStick})
        {
            stick->x = Stretch(stick->x, deadzone.x);
            stick->y = Stretch(stick->y, deadzone.y);
        }
    }

    leftTrigger = float(state.leftTrigger) / 255.0f;
    rightTrigger = float(state.rightTrigger) / 255.0f;

    vibrationTimer -= dt;
    if (vibrationTimer <= 0.0f)
        SetMotorSpeeds(0, 0);
    return true;
}

void ControllerInputSystem::OnPauseEvent(GenericEvent* event)
{
    if (event->name == "Pause")
    {
        isPaused = true;
        SetMotorSpeeds(0, 0);
    }
    else if (event->name == "Unpause")
    {
        isPaused = false;
    }
}

void ControllerInputSystem::SetMotorSpeeds(uint16_t left, uint16_t right)
{
    PadVibration vibration;
    vibration.leftMotorSpeed = left;
    vibration.rightMotorSpeed = right;
    XInputSetState(port, vibration); // fails quietly without a pad
}
}
