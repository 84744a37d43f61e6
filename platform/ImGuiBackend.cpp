/*
 * Records which of the library's two back ends started, and every other call checks those flags,
 * so calls made before a successful start or after a failed one do nothing. Stop shuts the
 * renderer down before the window back end, the reverse of starting, and clears both flags.
 */
#include "platform/ImGuiBackend.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

namespace R37::Platform
{
namespace
{
// One editor per process: the back ends keep their state in the library's current context.
struct BackendState
{
    bool windowBackend = false;
    bool rendererBackend = false;
} state;
}

bool StartImGuiBackend(SDL_Window* window, void* glContext)
{
    // A UI context must already exist, since the back ends attach to the current one.
    if (!window || !glContext || !ImGui::GetCurrentContext())
        return false;
    // The OpenGL back end makes its objects in whatever context is current, so the given one is
    // bound first.
    if (SDL_GL_MakeCurrent(window, glContext) != 0)
        return false;
    state.windowBackend = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    // The game's context is 3.3 core: the back end's 1.30 shaders under a 3.30 header.
    state.rendererBackend = state.windowBackend && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!state.rendererBackend)
    {
        StopImGuiBackend();
        return false;
    }
    return true;
}

void StopImGuiBackend()
{
    if (state.rendererBackend)
        ImGui_ImplOpenGL3_Shutdown();
    if (state.windowBackend)
        ImGui_ImplSDL2_Shutdown();
    state = BackendState{};
}

bool ImGuiBackendRunning()
{
    return state.rendererBackend;
}

bool ImGuiBackendProcessEvent(const SDL_Event* event)
{
    if (!state.windowBackend || !event)
        return false;
    return ImGui_ImplSDL2_ProcessEvent(event);
}

void ImGuiBackendNewFrame()
{
    // The renderer flag is set only when both back ends started.
    if (!state.rendererBackend)
        return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void ImGuiBackendRenderDrawData()
{
    if (!state.rendererBackend)
        return;
    if (ImDrawData* data = ImGui::GetDrawData())
        ImGui_ImplOpenGL3_RenderDrawData(data);
}
}
