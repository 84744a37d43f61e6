// InputSystem: the down state of every key and mouse button for this frame and the last, the cursor
// and the wheel. Changes arrive through its hook in the window procedure; Update runs before the
// window's pump (this system is created before PlatformSystem), so a key pressed during frame N's pump
// reads as triggered for everything updated after the pump in frame N, and as held from N+1 on.
// Keys are desktop virtual-key codes (letters and digits by their upper-case character); the mouse
// buttons sit at 1 (left), 2 (right) and 4 (middle).
#pragma once

#include <cstdint>

#include "engine/BaseSystem.h"
#include "engine/MathTypes.h"
#include "engine/PlatformSystem.h"

namespace R37
{
class InputSystem : public BaseSystem
{
public:
    InputSystem();
    ~InputSystem() override;

    // Appends the hook to PlatformSystem's list and clears every key.
    void Initialize() override;
    // Cursor, wheel, previous keys; clears every key while the window is not active.
    void Update(float dt) override;

    bool MessageHook(WindowHandle window, uint32_t message, Platform::WParam wParam, Platform::LParam lParam);

    // Codes outside 0-255 (bad data) read as up.
    bool IsKeyDown(int key) const { return InRange(key) && currentKeys[key]; }
    bool IsKeyTriggered(int key) const { return InRange(key) && currentKeys[key] && !previousKeys[key]; }
    bool IsKeyReleased(int key) const { return InRange(key) && !currentKeys[key] && previousKeys[key]; }

    Vec2 mousePosition;   // client pixels, x right, y down
    Vec2 mouseDelta;      // since the previous Update
    int32_t wheel = 0;    // notches of the last wheel message, positive away from the player; one frame
    bool wheelReceived = false;
    bool currentKeys[256] = {};
    bool previousKeys[256] = {}; // currentKeys as they were at the start of this frame's Update

private:
    static bool InRange(int key) { return key >= 0 && key < 256; }
};
}
