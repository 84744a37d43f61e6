// A game controller that exists only inside SDL: plugged in and pulled out at will, its buttons and axes
// set by the test, its motor speeds recorded. SDL treats it like any pad, so the real pad layer reads it.
// Values set here reach SDL at its next joystick update (the pad layer's UpdatePads, or an event pump).
#pragma once

#include <cstdint>

#include <SDL.h>

namespace R37::Testing
{
class VirtualPad
{
public:
    VirtualPad() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
    ~VirtualPad()
    {
        Unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Buttons follow SDL's game controller numbering up to the direction pad, axes all six of its axes.
    bool Plug()
    {
        if (joystick)
            return true;
        SDL_VirtualJoystickDesc description{};
        description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        description.naxes = SDL_CONTROLLER_AXIS_MAX;
        description.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
        description.button_mask = (1u << description.nbuttons) - 1;
        description.axis_mask = (1u << description.naxes) - 1;
        description.name = "Test Pad";
        description.userdata = this;
        description.Rumble = &VirtualPad::RecordRumble;
        int device = SDL_JoystickAttachVirtualEx(&description);
        if (device < 0)
            return false;
        joystick = SDL_JoystickOpen(device);
        instance = SDL_JoystickInstanceID(joystick);
        // Triggers rest at the bottom of SDL's virtual range.
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
        return joystick != nullptr;
    }

    void Unplug()
    {
        if (!joystick)
            return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int device = 0; device < SDL_NumJoysticks(); ++device)
            if (SDL_JoystickGetDeviceInstanceID(device) == instance)
                SDL_JoystickDetachVirtual(device);
    }

    void SetButton(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    // Raw SDL axis values: sticks -32768 to 32767 with y down; triggers map -32768..32767 onto 0..32767.
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick, axis, value); }
    void Release()
    {
        for (int button = 0; button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++button)
            SetButton(SDL_GameControllerButton(button), false);
        for (int axis = SDL_CONTROLLER_AXIS_LEFTX; axis <= SDL_CONTROLLER_AXIS_RIGHTY; ++axis)
            SetAxis(SDL_GameControllerAxis(axis), 0);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    }

    int rumbleCalls = 0;
    Uint16 lowMotor = 0;  // last speeds SDL passed on
    Uint16 highMotor = 0;

private:
    static int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high)
    {
        VirtualPad* pad = static_cast<VirtualPad*>(userdata);
        ++pad->rumbleCalls;
        pad->lowMotor = low;
        pad->highMotor = high;
        return 0;
    }

    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};
}
