#include "engine/InputSystem.h"

#include <algorithm>
#include <iterator>

#include "engine/EngineCore.h"
#include "platform/Window.h"

namespace R37
{
using namespace Platform;

InputSystem::InputSystem() : BaseSystem("InputSystem") {}

InputSystem::~InputSystem() = default;

void InputSystem::Initialize()
{
    if (PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>())
        platform->messageHooks.push_back(
            [this](WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
                return MessageHook(window, message, wParam, lParam);
            });
    std::fill(std::begin(currentKeys), std::end(currentKeys), false);
    std::fill(std::begin(previousKeys), std::end(previousKeys), false);
}

void InputSystem::Update(float)
{
    PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>();
    WindowHandle window = platform ? platform->windowHandle : nullptr;

    int x = 0;
    int y = 0;
    if (GetCursorClientPosition(window, x, y))
    {
        mouseDelta = Vec2{float(x) - mousePosition.x, float(y) - mousePosition.y};
        mousePosition = Vec2{float(x), float(y)};
    }

    // A wheel turn shows for exactly the one frame after its message.
    if (wheelReceived)
        wheelReceived = false;
    else
        wheel = 0;

    std::copy(std::begin(currentKeys), std::end(currentKeys), std::begin(previousKeys));
    // After the copy: a key held when the game loses focus reads as released this frame, never stuck.
    if (!platform || !platform->IsWindowActive())
        std::fill(std::begin(currentKeys), std::end(currentKeys), false);
}

bool InputSystem::MessageHook(WindowHandle, uint32_t message, WParam wParam, LParam)
{
    if (!enabled)
        return false;
    uint8_t key = uint8_t(wParam & 0xFF);
    switch (message)
    {
    case Message::KeyDown: currentKeys[key] = true; return true;
    case Message::KeyUp: currentKeys[key] = false; return true;
    case Message::SysKeyDown:
        // Alt chords belong to the window system; F10 alone is the one system key the game reads.
        if (key == VirtualKey::F10)
            currentKeys[key] = true;
        return true;
    case Message::SysKeyUp:
        // Any key: one released while Alt is held must not stay down.
        currentKeys[key] = false;
        return true;
    case Message::LeftButtonDown: currentKeys[VirtualKey::LeftButton] = true; return true;
    case Message::LeftButtonUp: currentKeys[VirtualKey::LeftButton] = false; return true;
    case Message::RightButtonDown: currentKeys[VirtualKey::RightButton] = true; return true;
    case Message::RightButtonUp: currentKeys[VirtualKey::RightButton] = false; return true;
    case Message::MiddleButtonDown: currentKeys[VirtualKey::MiddleButton] = true; return true;
    case Message::MiddleButtonUp: currentKeys[VirtualKey::MiddleButton] = false; return true;
    case Message::MouseWheel:
        wheelReceived = true;
        wheel = HighWord(int64_t(wParam)) / WheelDelta; // truncated toward zero: half a notch is none
        return true;
    default: return false;
    }
}
}
