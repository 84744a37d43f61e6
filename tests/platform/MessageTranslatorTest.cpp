// SDL events in, window messages out: the numbers, key codes and parameter layouts the game relies on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/MessageTranslator.h"

using namespace R37::Platform;

namespace
{
// Builds a keyboard event the way SDL delivers one: the type is set both on the event and inside
// key, the state is pressed only for SDL_KEYDOWN, and repeat defaults to 0, so a case counts as a
// first press unless it passes 1.
SDL_Event Key(Uint32 type, SDL_Keycode symbol, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

// One row of the key table; a message of 0 means TranslateEvent must return false, and then
// virtualKey is never compared.
struct KeyCase
{
    const char* what;
    SDL_Event event;
    uint32_t message; // 0: no message
    uint64_t virtualKey;
};
}

TEST(KeyTranslation, KeysBecomeDesktopCodesAndAltMakesSystemKeys)
{
    // Letters follow the symbol when it is a Latin letter (symbol a at scancode Q gives 'A') and
    // fall back to the scancode otherwise; the digit row always follows position (ampersand at
    // scancode 1 gives '1'); Alt or F10 alone turns a key into a system key, while Ctrl together
    // with Alt types normally.
    const std::vector<KeyCase> cases = {
        {"letter", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), Message::KeyDown, 'A'},
        {"shifted letter stays upper", Key(SDL_KEYDOWN, SDLK_m, SDL_SCANCODE_M, KMOD_LSHIFT), Message::KeyDown, 'M'},
        {"layout decides letters", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_Q), Message::KeyDown, 'A'},
        {"non-Latin letter by position", Key(SDL_KEYDOWN, 0x0444, SDL_SCANCODE_A), Message::KeyDown, 'A'},
        {"digit", Key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7), Message::KeyDown, '7'},
        {"digit row of a layout with symbols", Key(SDL_KEYDOWN, SDLK_AMPERSAND, SDL_SCANCODE_1), Message::KeyDown, '1'},
        {"left shift", Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Message::KeyDown, 0x10},
        {"right ctrl", Key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL), Message::KeyDown, 0x11},
        {"return", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), Message::KeyDown, 0x0D},
        {"keypad enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), Message::KeyDown, 0x0D},
        {"space", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), Message::KeyDown, 0x20},
        {"escape", Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Message::KeyDown, 0x1B},
        {"tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), Message::KeyDown, 0x09},
        {"left arrow", Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT), Message::KeyDown, 0x25},
        {"down arrow", Key(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN), Message::KeyDown, 0x28},
        {"F1", Key(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1), Message::KeyDown, 0x70},
        {"keypad 0", Key(SDL_KEYDOWN, SDLK_KP_0, SDL_SCANCODE_KP_0), Message::KeyDown, 0x60},
        {"semicolon", Key(SDL_KEYDOWN, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON), Message::KeyDown, 0xBA},
        {"key up", Key(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X), Message::KeyUp, 'X'},
        {"F10 alone is a system key", Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), Message::SysKeyDown, 0x79},
        {"F10 up", Key(SDL_KEYUP, SDLK_F10, SDL_SCANCODE_F10), Message::SysKeyUp, 0x79},
        {"Alt itself", Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Message::SysKeyDown, 0x12},
        {"Alt released (no modifier left)", Key(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT), Message::SysKeyUp, 0x12},
        {"Alt+X", Key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Message::SysKeyDown, 'X'},
        {"X released under Alt", Key(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X, KMOD_RALT), Message::SysKeyUp, 'X'},
        {"AltGr (Ctrl+Alt) types normally", Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT),
         Message::KeyDown, 'Q'},
        {"key without a code", Key(SDL_KEYDOWN, SDLK_MUTE, SDL_SCANCODE_MUTE), 0, 0},
    };
    // SCOPED_TRACE puts the case's name on any failure, because the table rows would otherwise be
    // indistinguishable in the output.
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WindowMessage message;
        bool made = TranslateEvent(c.event, message);
        EXPECT_EQ(made, c.message != 0);
        // When no message is made, its fields carry nothing the test can rely on, so they are
        // skipped.
        if (!made)
            continue;
        EXPECT_EQ(message.id, c.message);
        EXPECT_EQ(message.wParam, c.virtualKey);
    }
}

TEST(KeyTranslation, KeyFlagsTellAltRepeatAndRelease)
{
    // One message is reused for all three calls, so each flag check covers only the latest
    // translation.
    WindowMessage message;
    ASSERT_TRUE(TranslateEvent(Key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), message));
    EXPECT_TRUE(message.lParam & KeyAltHeld);
    EXPECT_FALSE(message.lParam & KeyWasDown);

    // A repeat of 1 with no modifier must set KeyWasDown and clear the KeyAltHeld flag left over
    // from the Alt press before it.
    ASSERT_TRUE(TranslateEvent(Key(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_NONE, 1), message));
    EXPECT_FALSE(message.lParam & KeyAltHeld);
    EXPECT_TRUE(message.lParam & KeyWasDown) << "a repeat says the key was already down";

    // The release is checked for its own flag only; KeyAltHeld and KeyWasDown are not looked at
    // here.
    ASSERT_TRUE(TranslateEvent(Key(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X), message));
    EXPECT_TRUE(message.lParam & KeyReleased);
}

TEST(MouseTranslation, ButtonsKeepDesktopMeaningsAndPosition)
{
    struct Case
    {
        Uint8 button;
        Uint32 type;
        uint32_t message;
    };
    // SDL's 2 is the middle button and 3 the right one.
    const Case cases[] = {
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONDOWN, Message::LeftButtonDown},
        {SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP, Message::LeftButtonUp},
        {3, SDL_MOUSEBUTTONDOWN, Message::RightButtonDown},
        {3, SDL_MOUSEBUTTONUP, Message::RightButtonUp},
        {2, SDL_MOUSEBUTTONDOWN, Message::MiddleButtonDown},
        {2, SDL_MOUSEBUTTONUP, Message::MiddleButtonUp},
        {SDL_BUTTON_X1, SDL_MOUSEBUTTONDOWN, 0},
    };
    // The X1 row ends the table with message 0, showing that extra buttons make no message at all.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.button));
        SDL_Event event{};
        event.type = c.type;
        event.button.type = c.type;
        event.button.button = c.button;
        event.button.clicks = 2; // a double click is still a plain press
        event.button.x = 300;
        // The negative y must come back as -5 from HighWord, so the position is packed as signed
        // 16-bit halves, not clipped to zero.
        event.button.y = -5;
        WindowMessage message;
        ASSERT_EQ(TranslateEvent(event, message), c.message != 0);
        if (c.message == 0)
            continue;
        EXPECT_EQ(message.id, c.message);
        EXPECT_EQ(LowWord(message.lParam), 300);
        EXPECT_EQ(HighWord(message.lParam), -5);
    }
}

// The expected delta is preciseY times 120, negated when the direction is flipped, and clamped to
// a signed 16-bit value: 1000 gives 120000, which becomes 32767.
TEST(MouseTranslation, WheelGivesSignedDeltasOf120ANotch)
{
    struct Case
    {
        float preciseY;
        Uint32 direction;
        int delta;
    };
    const Case cases[] = {
        {1.0f, SDL_MOUSEWHEEL_NORMAL, 120},
        {-1.0f, SDL_MOUSEWHEEL_NORMAL, -120},  // toward the player
        {-0.5f, SDL_MOUSEWHEEL_NORMAL, -60},   // smooth scrolling
        {1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},  // "natural" scrolling reports the finger, not the wheel
        {1000.0f, SDL_MOUSEWHEEL_NORMAL, 32767},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.preciseY);
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.type = SDL_MOUSEWHEEL;
        event.wheel.preciseY = c.preciseY;
        // y holds the truncated value, so for -0.5 it is 0; a delta of -60 can only come from
        // preciseY.
        event.wheel.y = int(c.preciseY);
        event.wheel.direction = c.direction;
        WindowMessage message;
        ASSERT_TRUE(TranslateEvent(event, message));
        EXPECT_EQ(message.id, Message::MouseWheel);
        // wParam is made signed before the high word is taken, so a negative delta keeps its sign.
        EXPECT_EQ(HighWord(int64_t(message.wParam)), c.delta);
    }
}

TEST(WindowEventTranslation, WindowEventsBecomeTheirMessages)
{
    struct Case
    {
        // Every case uses the same data1 of 640 and data2 of 480, so one fixture checks both the
        // packed sizes and the display index.
        Uint8 windowEvent;
        uint32_t message; // 0: none
        uint64_t wParam;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_CLOSE, Message::Close, 0},
        {SDL_WINDOWEVENT_FOCUS_GAINED, Message::SetFocus, 0},
        {SDL_WINDOWEVENT_FOCUS_LOST, Message::KillFocus, 0},
        {SDL_WINDOWEVENT_MOVED, Message::Move, 0},
        {SDL_WINDOWEVENT_SIZE_CHANGED, Message::Size, SizeRestored},
        {SDL_WINDOWEVENT_RESIZED, 0, 0}, // repeats SIZE_CHANGED
        {SDL_WINDOWEVENT_MINIMIZED, Message::Size, SizeMinimized},
        {SDL_WINDOWEVENT_HIDDEN, Message::ShowWindow, 0},
        {SDL_WINDOWEVENT_ENTER, 0, 0},
        {SDL_WINDOWEVENT_DISPLAY_CHANGED, Message::DisplayChange, 640}, // the display's index
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.windowEvent));
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.type = SDL_WINDOWEVENT;
        event.window.event = c.windowEvent;
        // For DISPLAY_CHANGED, data1 is the display index, which is why that row expects a wParam
        // of 640.
        event.window.data1 = 640;
        event.window.data2 = 480;
        WindowMessage message;
        ASSERT_EQ(TranslateEvent(event, message), c.message != 0);
        if (c.message == 0)
            continue;
        EXPECT_EQ(message.id, c.message);
        EXPECT_EQ(message.wParam, c.wParam);
        // Only Move and restored Size pack data1 and data2 into lParam; minimized Size and the
        // other messages are not checked for them.
        if (c.message == Message::Move || (c.message == Message::Size && c.wParam == SizeRestored))
        {
            EXPECT_EQ(LowWord(message.lParam), 640);
            EXPECT_EQ(HighWord(message.lParam), 480);
        }
    }
}

TEST(WindowEventTranslation, QuitIsForThePumpAndOtherEventsPassAsOther)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    WindowMessage message;
    // Quit makes no message, so a caller that gets false cannot tell it apart from an event that
    // yields nothing, such as a mouse enter.
    EXPECT_FALSE(TranslateEvent(quit, message));

    SDL_Event pad{};
    // An event type with no mapping still makes a message, Message::Other, whose wParam carries
    // the SDL event type unchanged.
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    ASSERT_TRUE(TranslateEvent(pad, message));
    EXPECT_EQ(message.id, Message::Other);
    EXPECT_EQ(message.wParam, uint64_t(SDL_CONTROLLERBUTTONDOWN));

    SDL_Event screen{};
    screen.type = SDL_DISPLAYEVENT;
    // A display connecting is reported like the window's display changing, with the SDL display
    // index in wParam.
    screen.display.event = SDL_DISPLAYEVENT_CONNECTED;
    screen.display.display = 1;
    ASSERT_TRUE(TranslateEvent(screen, message));
    EXPECT_EQ(message.id, Message::DisplayChange) << "a display came or went: the window's may be another";
    EXPECT_EQ(message.wParam, 1u);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::string e = "\xC3\xA9t\xC3\xA9"; // "été": the first character only
    // copy writes no terminator; the zero-initialised event supplies it, so the text stays
    // terminated.
    e.copy(text.text.text, e.size());
    ASSERT_TRUE(TranslateEvent(text, message));
    EXPECT_EQ(message.id, Message::Char);
    // The first character's two UTF-8 bytes decode to code point 0xE9, and the rest of the text is
    // not delivered in this message.
    EXPECT_EQ(message.wParam, 0xE9u);
}
