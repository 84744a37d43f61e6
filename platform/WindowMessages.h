// WindowMessages: the message numbers, parameter layouts and virtual-key codes the window procedure and
// its hooks speak. They keep the desktop numbering the game's data and code were written against (key
// codes appear in data files), so our SDL layer translates into them rather than inventing its own.
// Plain constants only; nothing here touches SDL.
#pragma once

#include <cstdint>

namespace R37::Platform
{
using WParam = uint64_t;  // first message parameter
using LParam = int64_t;   // second message parameter
using LResult = int64_t;  // what the window procedure answers

// One message as the window procedure receives it.
struct WindowMessage
{
    uint32_t id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

namespace Message
{
constexpr uint32_t Destroy = 0x0002;
constexpr uint32_t Move = 0x0003;       // lParam: client origin (x, y)
constexpr uint32_t Size = 0x0005;       // wParam: SizeRestored/Minimized/Maximized; lParam: client (w, h)
constexpr uint32_t SetFocus = 0x0007;
constexpr uint32_t KillFocus = 0x0008;
constexpr uint32_t Paint = 0x000F;
constexpr uint32_t Close = 0x0010;
constexpr uint32_t Quit = 0x0012;       // never dispatched: the pump stops the game on it
constexpr uint32_t ShowWindow = 0x0018; // wParam: 1 shown, 0 hidden
constexpr uint32_t DisplayChange = 0x007E; // the window went to another display, or a display changed;
                                           // wParam: that display's index
constexpr uint32_t KeyDown = 0x0100;    // wParam: virtual key; lParam: key flags below
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;       // wParam: the character's code point
constexpr uint32_t SysKeyDown = 0x0104; // keys held with Alt, Alt itself, and F10
constexpr uint32_t SysKeyUp = 0x0105;
constexpr uint32_t MouseMove = 0x0200;  // lParam: client (x, y)
constexpr uint32_t LeftButtonDown = 0x0201;
constexpr uint32_t LeftButtonUp = 0x0202;
constexpr uint32_t RightButtonDown = 0x0204;
constexpr uint32_t RightButtonUp = 0x0205;
constexpr uint32_t MiddleButtonDown = 0x0207;
constexpr uint32_t MiddleButtonUp = 0x0208;
constexpr uint32_t MouseWheel = 0x020A; // wParam high 16 bits: signed delta, WheelDelta a notch
constexpr uint32_t Sizing = 0x0214;        // kept for the procedure's rules; X11 has no modal size loop
constexpr uint32_t EnterSizeMove = 0x0231;
constexpr uint32_t ExitSizeMove = 0x0232;
constexpr uint32_t Other = 0x8001;      // any other native event; wParam: its SDL type
}

constexpr uint64_t SizeRestored = 0;
constexpr uint64_t SizeMinimized = 1;
constexpr uint64_t SizeMaximized = 2;
constexpr int WheelDelta = 120;

// Key message lParam: repeat count in bits 0-15, SDL's scancode in bits 16-23, then these flags.
constexpr LParam KeyRepeatCountOne = 1;
constexpr LParam KeyAltHeld = LParam(1) << 29;
constexpr LParam KeyWasDown = LParam(1) << 30;
constexpr LParam KeyReleased = LParam(1) << 31;

namespace VirtualKey
{
constexpr uint8_t LeftButton = 0x01;
constexpr uint8_t RightButton = 0x02;
constexpr uint8_t MiddleButton = 0x04;
constexpr uint8_t Tab = 0x09;
constexpr uint8_t Return = 0x0D;
constexpr uint8_t Shift = 0x10;
constexpr uint8_t Control = 0x11;
constexpr uint8_t Alt = 0x12;
constexpr uint8_t Escape = 0x1B;
constexpr uint8_t Space = 0x20;
constexpr uint8_t Left = 0x25;
constexpr uint8_t Up = 0x26;
constexpr uint8_t Right = 0x27;
constexpr uint8_t Down = 0x28;
constexpr uint8_t F4 = 0x73;
constexpr uint8_t F10 = 0x79;
}

// Two signed 16-bit halves in one parameter, low first, as pointer coordinates travel.
constexpr LParam MakeLParam(int low, int high)
{
    return LParam(uint32_t(uint16_t(int16_t(low))) | (uint32_t(uint16_t(int16_t(high))) << 16));
}
constexpr int LowWord(int64_t value) { return int16_t(uint16_t(value & 0xFFFF)); }
constexpr int HighWord(int64_t value) { return int16_t(uint16_t((value >> 16) & 0xFFFF)); }
}
