#include "platform/Gamepad.h"

#include <SDL.h>

namespace R37::Platform
{
namespace
{
struct ButtonEntry
{
    SDL_GameControllerButton button;
    uint16_t bit;
};

// One SDL button a line; the comment gives the bit's desktop name.
static const ButtonEntry buttonTable[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP,       PadButton::DPadUp},        // XINPUT_GAMEPAD_DPAD_UP
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN,     PadButton::DPadDown},      // XINPUT_GAMEPAD_DPAD_DOWN
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT,     PadButton::DPadLeft},      // XINPUT_GAMEPAD_DPAD_LEFT
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT,    PadButton::DPadRight},     // XINPUT_GAMEPAD_DPAD_RIGHT
    {SDL_CONTROLLER_BUTTON_START,         PadButton::Start},         // XINPUT_GAMEPAD_START
    {SDL_CONTROLLER_BUTTON_BACK,          PadButton::Back},          // XINPUT_GAMEPAD_BACK
    {SDL_CONTROLLER_BUTTON_LEFTSTICK,     PadButton::LeftThumb},     // XINPUT_GAMEPAD_LEFT_THUMB
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK,    PadButton::RightThumb},    // XINPUT_GAMEPAD_RIGHT_THUMB
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER,  PadButton::LeftShoulder},  // XINPUT_GAMEPAD_LEFT_SHOULDER
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder}, // XINPUT_GAMEPAD_RIGHT_SHOULDER
    {SDL_CONTROLLER_BUTTON_A,             PadButton::A},             // XINPUT_GAMEPAD_A
    {SDL_CONTROLLER_BUTTON_B,             PadButton::B},             // XINPUT_GAMEPAD_B
    {SDL_CONTROLLER_BUTTON_X,             PadButton::X},             // XINPUT_GAMEPAD_X
    {SDL_CONTROLLER_BUTTON_Y,             PadButton::Y},             // XINPUT_GAMEPAD_Y
};

struct PadSlot
{
    SDL_GameController* controller = nullptr; // owned; null while the slot is free
    SDL_JoystickID instance = -1;             // SDL's id of the device, stable while it stays plugged
    PadState lastState;                       // to tell when the packet number moves on
};

// The back end's state. A pad keeps its slot while plugged, like a desktop pad keeps its user index,
// so the game's port stays valid when another pad comes or goes.
struct PadBackEnd
{
    bool started = false;
    bool unavailable = false; // SDL refused the subsystem; not retried every frame
    PadSlot slots[PadSlotCount];
};

PadBackEnd backEnd;

bool Start()
{
    if (backEnd.started)
        return true;
    if (backEnd.unavailable)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        backEnd.unavailable = true;
        return false;
    }
    backEnd.started = true;
    return true;
}

bool HoldsInstance(SDL_JoystickID instance)
{
    for (const PadSlot& slot : backEnd.slots)
        if (slot.controller && slot.instance == instance)
            return true;
    return false;
}

PadSlot* FreeSlot()
{
    for (PadSlot& slot : backEnd.slots)
        if (!slot.controller)
            return &slot;
    return nullptr;
}

// Frees the slots of pads pulled out and gives pads plugged in the first free slots, in SDL's order.
void RefreshSlots()
{
    for (PadSlot& slot : backEnd.slots)
    {
        if (slot.controller && !SDL_GameControllerGetAttached(slot.controller))
        {
            SDL_GameControllerClose(slot.controller);
            slot = PadSlot();
        }
    }
    int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device)
    {
        if (!SDL_IsGameController(device))
            continue;
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        if (HoldsInstance(instance))
            continue;
        PadSlot* slot = FreeSlot();
        if (!slot)
            return;
        if (SDL_GameController* controller = SDL_GameControllerOpen(device))
        {
            slot->controller = controller;
            slot->instance = instance;
        }
    }
}

PadSlot* AttachedSlot(int slot)
{
    if (slot < 0 || slot >= PadSlotCount || !Start())
        return nullptr;
    RefreshSlots();
    return backEnd.slots[slot].controller ? &backEnd.slots[slot] : nullptr;
}

// SDL's triggers run 0 to 32767.
uint8_t TriggerByte(Sint16 value)
{
    return value <= 0 ? 0 : uint8_t((int(value) * 255 + 16383) / 32767);
}

// SDL's y axes point down; the pad state's point up. SDL's full up (-32768) has no opposite in 16 bits.
int16_t Upward(Sint16 value)
{
    return value == SDL_JOYSTICK_AXIS_MIN ? SDL_JOYSTICK_AXIS_MAX : int16_t(-value);
}

bool SameInput(const PadState& a, const PadState& b)
{
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger && a.rightTrigger == b.rightTrigger &&
           a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY && a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}
}

void UpdatePads()
{
    if (!Start())
        return;
    SDL_GameControllerUpdate();
    RefreshSlots();
}

bool XInputGetState(int slot, PadState& state)
{
    PadSlot* pad = AttachedSlot(slot);
    if (!pad)
        return false;
    SDL_GameController* controller = pad->controller;
    PadState now;
    for (const ButtonEntry& entry : buttonTable)
        if (SDL_GameControllerGetButton(controller, entry.button))
            now.buttons |= entry.bit;
    now.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    now.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    now.thumbLX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    now.thumbLY = Upward(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    now.thumbRX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    now.thumbRY = Upward(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));

    now.packetNumber = pad->lastState.packetNumber;
    if (!SameInput(now, pad->lastState))
        ++now.packetNumber;
    pad->lastState = now;
    state = now;
    return true;
}

bool XInputSetState(int slot, const PadVibration& vibration)
{
    PadSlot* pad = AttachedSlot(slot);
    if (!pad)
        return false;
    // SDL wants a duration and caps it near 65 seconds; the game stops every vibration itself long before.
    // A pad without motors refuses, which is no failure for the caller.
    SDL_GameControllerRumble(pad->controller, vibration.leftMotorSpeed, vibration.rightMotorSpeed, 0xFFFF);
    return true;
}

void ShutdownPads()
{
    for (PadSlot& slot : backEnd.slots)
        if (slot.controller)
            SDL_GameControllerClose(slot.controller);
    if (backEnd.started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    backEnd = PadBackEnd();
}
}
