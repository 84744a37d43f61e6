// ImGuiBackend: the editor's UI library on our window and GPU context, through the library's own SDL2 and
// OpenGL 3 back ends (built from the sources Debian ships). Knows nothing of the engine: it is given the
// SDL window, the GL context and the native events, and starts, feeds, frames and draws the library's
// current context. Without a window (headless runs and tests) nothing is started and every call is a no-op.
#pragma once

struct SDL_Window;
union SDL_Event;

namespace R37::Platform
{
// Starts both back ends on the current UI context; false when either refuses (or there is no window or
// context), in which case neither stays started.
bool StartImGuiBackend(SDL_Window* window, void* glContext);
// Shuts down whichever back ends are running; safe to call when none is.
void StopImGuiBackend();
bool ImGuiBackendRunning();

// Hands a native event to the library's input. Answers whether the back end recorded it (every input and
// window event); recording is not consuming: the game sees the event as well.
bool ImGuiBackendProcessEvent(const SDL_Event* event);
// Starts a frame of the renderer back end, then of the window back end (display size, time, mouse, pad).
void ImGuiBackendNewFrame();
// Draws the library's finished frame into the current GL context.
void ImGuiBackendRenderDrawData();
}
