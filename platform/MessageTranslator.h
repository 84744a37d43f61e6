// MessageTranslator: one SDL event into the one window message the window procedure and its hooks
// expect (numbers and parameter layouts of WindowMessages.h). Pure: reads the event and, for size
// messages, the window it names; changes nothing.
// Modifiers come from the event itself, never from SDL's global state, so injected events translate
// exactly like real ones.
#pragma once

#include <SDL.h>

#include "platform/WindowMessages.h"

namespace R37::Platform
{
// False for events that make no message: SDL_QUIT (the pump turns it into Message::Quit itself),
// keys without a code, the duplicate resize notice, window events of no interest.
bool TranslateEvent(const SDL_Event& event, WindowMessage& message);
}
