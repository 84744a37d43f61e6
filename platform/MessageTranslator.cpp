/*
 * Turns one SDL event into one window message in the desktop form the game reads: an id with
 * wParam and lParam, filled per event kind by small helpers. TranslateEvent clears the message,
 * dispatches on the event type and returns whether a message should be delivered. False drops the
 * event: quit, unmapped keys, side buttons, empty text and window events of no interest. Types it
 * does not list pass through as Other, with SDL's type in wParam.
 */
#include "platform/MessageTranslator.h"

#include <algorithm>
#include <cmath>

#include "platform/KeyMap.h"

namespace R37::Platform
{
namespace
{
// Keys held with Alt (but not AltGr, which reads as Ctrl+Alt), Alt itself and F10 arrive as system keys.
bool IsSystemKey(const SDL_KeyboardEvent& key, uint8_t virtualKey)
{
    // AltGr arrives as Ctrl+Alt, so Ctrl cancels Alt here: Alt+F4 gives SysKeyDown, while
    // Ctrl+Alt+E gives KeyDown.
    bool altHeld = (key.keysym.mod & KMOD_ALT) && !(key.keysym.mod & KMOD_CTRL);
    return altHeld || virtualKey == VirtualKey::Alt || virtualKey == VirtualKey::F10;
}

bool TranslateKey(const SDL_KeyboardEvent& key, WindowMessage& message)
{
    uint8_t virtualKey = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
    if (virtualKey == 0)
        return false;
    bool down = key.type == SDL_KEYDOWN;
    bool system = IsSystemKey(key, virtualKey);
    if (down)
        message.id = system ? Message::SysKeyDown : Message::KeyDown;
    else
        message.id = system ? Message::SysKeyUp : Message::KeyUp;
    message.wParam = virtualKey;
    // The low byte of the scancode goes in bits 16 to 23: A, scancode 4, adds 0x40000.
    message.lParam = KeyRepeatCountOne | (uint32_t(key.keysym.scancode & 0xFF) << 16);
    if (key.keysym.mod & KMOD_ALT)
        message.lParam |= KeyAltHeld;
    // The was-down bit is set on every release and on auto-repeated presses; only a first press
    // leaves it clear.
    if (!down || key.repeat)
        message.lParam |= KeyWasDown;
    if (!down)
        message.lParam |= KeyReleased;
    return true;
}

bool TranslateButton(const SDL_MouseButtonEvent& button, WindowMessage& message)
{
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    // SDL numbers the middle button 2 and the right one 3.
    switch (button.button)
    {
    case SDL_BUTTON_LEFT: message.id = down ? Message::LeftButtonDown : Message::LeftButtonUp; break;
    case SDL_BUTTON_RIGHT: message.id = down ? Message::RightButtonDown : Message::RightButtonUp; break;
    case SDL_BUTTON_MIDDLE: message.id = down ? Message::MiddleButtonDown : Message::MiddleButtonUp; break;
    default: return false; // side buttons: the game has no use for them
    }
    message.lParam = MakeLParam(button.x, button.y);
    return true;
}

bool TranslateWheel(const SDL_MouseWheelEvent& wheel, WindowMessage& message)
{
    float notches = wheel.preciseY;
    // Negating a flipped device's value gives its sign the same meaning as an unflipped one's;
    // half a notch becomes half of WheelDelta, rounded.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    long delta = std::lround(notches * WheelDelta);
    delta = std::clamp<long>(delta, INT16_MIN, INT16_MAX);
    message.id = Message::MouseWheel;
    // Passed through int16_t and then uint16_t, the delta keeps its two's-complement bits in the
    // high word, which is why it was clamped: -1 gives 0xFFFF0000.
    message.wParam = WParam(uint16_t(int16_t(delta))) << 16;
    message.lParam = MakeLParam(wheel.mouseX, wheel.mouseY);
    return true;
}

bool TranslateWindowEvent(const SDL_WindowEvent& window, WindowMessage& message)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_MOVED:
        message.id = Message::Move;
        message.lParam = MakeLParam(window.data1, window.data2);
        return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    {
        message.id = Message::Size;
        int width = window.data1;
        int height = window.data2;
        SDL_Window* sdlWindow = SDL_GetWindowFromID(window.windowID);
        // Only SIZE_CHANGED carries the new size in data1 and data2; for maximize and restore the
        // size is read from the window while it still exists.
        if (window.event != SDL_WINDOWEVENT_SIZE_CHANGED && sdlWindow)
            SDL_GetWindowSize(sdlWindow, &width, &height);
        // The window's current flags decide, so a size change while maximized reports maximized
        // too.
        bool maximized = sdlWindow && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED);
        message.wParam = maximized ? SizeMaximized : SizeRestored;
        message.lParam = MakeLParam(width, height);
        return true;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        // lParam stays zero from the reset in TranslateEvent.
        message.id = Message::Size;
        message.wParam = SizeMinimized;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: message.id = Message::SetFocus; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: message.id = Message::KillFocus; return true;
    case SDL_WINDOWEVENT_CLOSE: message.id = Message::Close; return true;
    case SDL_WINDOWEVENT_SHOWN: message.id = Message::ShowWindow; message.wParam = 1; return true;
    case SDL_WINDOWEVENT_HIDDEN: message.id = Message::ShowWindow; message.wParam = 0; return true;
    case SDL_WINDOWEVENT_EXPOSED: message.id = Message::Paint; return true;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        message.id = Message::DisplayChange;
        message.wParam = WParam(window.data1);
        return true;
    default: return false; // RESIZED repeats SIZE_CHANGED; enter/leave and the rest mean nothing here
    }
}
}

bool TranslateEvent(const SDL_Event& event, WindowMessage& message)
{
    // Cleared so that fields a case leaves alone are zero, not the previous event's.
    message = WindowMessage();
    switch (event.type)
    {
    case SDL_QUIT: return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return TranslateKey(event.key, message);
    case SDL_TEXTINPUT:
    {
        // The first character's code point, decoded from UTF-8.
        const unsigned char* text = reinterpret_cast<const unsigned char*>(event.text.text);
        uint32_t codePoint = text[0];
        // The lead byte gives the count of continuation bytes, and 0x3F >> extra keeps its payload
        // bits: é is C3 A9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is 0xE9.
        int extra = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        if (extra)
            codePoint &= 0x3F >> extra;
        // Stops at the first byte that is not a continuation, the terminating NUL included, so a
        // cut-short sequence keeps the bits read so far.
        for (int i = 1; i <= extra && (text[i] & 0xC0) == 0x80; ++i)
            codePoint = (codePoint << 6) | (text[i] & 0x3F);
        // Empty text decodes to 0 and yields no message.
        if (codePoint == 0)
            return false;
        message.id = Message::Char;
        message.wParam = codePoint;
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return TranslateButton(event.button, message);
    case SDL_MOUSEWHEEL: return TranslateWheel(event.wheel, message);
    case SDL_MOUSEMOTION:
        message.id = Message::MouseMove;
        message.lParam = MakeLParam(event.motion.x, event.motion.y);
        return true;
    case SDL_WINDOWEVENT: return TranslateWindowEvent(event.window, message);
    case SDL_DISPLAYEVENT: // connected, disconnected or turned: its mode may be another
        message.id = Message::DisplayChange;
        // wParam carries SDL's display index.
        message.wParam = event.display.display;
        return true;
    default:
        message.id = Message::Other;
        message.wParam = event.type;
        return true;
    }
}
}
