#include "editor/ImGuiSystem.h"

#include <cstdio>

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/ImGuiBackend.h"

namespace R37
{
namespace
{
// The display size the library lays out in when no back end measures the window.
constexpr float headlessWidth = 1024.0f;
constexpr float headlessHeight = 768.0f;
}

ImGuiSystem::ImGuiSystem() : BaseSystem("ImGuiSystem") {}

ImGuiSystem::~ImGuiSystem()
{
    Exit(); // nothing left after the engine's own Exit
}

void ImGuiSystem::Initialize()
{
    EngineCore& engine = EngineCore::GetInstance();
    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    if (platform)
        platform->messageHooks.push_back(&ImGuiSystem::WndProcHook);

    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // The game owns the cursor's visibility (hidden at start, the "Toggle Cursor" cheat): the back end
    // would otherwise show it every frame.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    SDL_Window* window = platform ? platform->SdlWindow() : nullptr;
    void* glContext = graphics ? graphics->d3d.device.context : nullptr;
    if (window && glContext && !Platform::StartImGuiBackend(window, glContext))
        Trace(2) << "[ImGuiSystem] Failed to start the editor's back ends; the editor draws nothing.\n";
    if (!Platform::ImGuiBackendRunning())
    {
        // Headless: the library still needs its font atlas to lay out frames, and keyboard navigation
        // wants a key map, though no key ever arrives.
        for (int key = 0; key < ImGuiKey_COUNT; ++key)
            io.KeyMap[key] = key;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }

    Trace(1) << "[ImGuiSystem] Initalized sucessfully.\n";

    Window& demo = AddWindow({}, "Demo Window");
    // Its own close button clears the entry's flag, as unticking it in the inspector does.
    demo.draw = [&demo] { ImGui::ShowDemoWindow(&demo.open); };
}

void ImGuiSystem::Update(float dt)
{
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    if (frameOpen)
        ImGui::EndFrame(); // a frame that was never rendered (the system was switched off mid-frame)

    ImGuiIO& io = ImGui::GetIO();
    if (Platform::ImGuiBackendRunning())
        Platform::ImGuiBackendNewFrame();
    else
    {
        io.DisplaySize = ImVec2(headlessWidth, headlessHeight);
        io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    }
    ImGui::NewFrame();
    frameOpen = true;

    if (!showMainWindow)
        return;

    const float framerate = io.Framerate;
    char fps[32];
    std::snprintf(fps, sizeof(fps), "%.1f", framerate);
    // "###ImGui" keeps one identity while the title changes, so position and size persist.
    mainWindowTitle = std::string("ImGui: ") + fps + " FPS###ImGui";
    ImGui::Begin(mainWindowTitle.c_str());
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    ImGui::Text("%.3f ms/frame (%.1f FPS), %u GL draws", framerate > 0.0f ? 1000.0f / framerate : 0.0f, framerate,
                graphics ? static_cast<unsigned>(graphics->d3d.DrawCallsLastFrame()) : 0u);
    if (ImGui::CollapsingHeader("EngineCore"))
    {
        ImGui::Indent();
        EngineCore::GetInstance().DrawImGui();
        ImGui::Unindent();
    }
    ImGui::End();

    // By index: a draw function may register another window.
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].open && windows[i].draw)
            windows[i].draw();
}

void ImGuiSystem::Render()
{
    if (!context || !frameOpen)
        return;
    ImGui::SetCurrentContext(context);
    ImGui::Render();
    frameOpen = false;
    // The world's queued draws go first: the editor's windows cover them.
    if (GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>())
        graphics->d3d.Flush();
    Platform::ImGuiBackendRenderDrawData();
}

void ImGuiSystem::Exit()
{
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    if (frameOpen)
        ImGui::EndFrame();
    frameOpen = false;
    Platform::StopImGuiBackend();
    ImGui::DestroyContext(context);
    context = nullptr;
    Trace(1) << "[ImGuiSystem] Exited sucessfully.\n";
}

void ImGuiSystem::DrawImGui()
{
    ImGui::Separator();
    ImGui::Text("Registered ImGui Windows");
    for (Window& window : windows)
        ImGui::Checkbox(window.name.c_str(), &window.open);
}

ImGuiSystem::Window& ImGuiSystem::AddWindow(std::function<void()> draw, const std::string& windowName)
{
    windows.push_back(Window{false, windowName, std::move(draw)});
    return windows.back();
}

bool ImGuiSystem::WndProcHook(WindowHandle, uint32_t, Platform::WParam, Platform::LParam)
{
    EngineCore& engine = EngineCore::GetInstance();
    ImGuiSystem* editor = engine.GetSystem<ImGuiSystem>();
    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    if (!editor || !editor->context || !platform)
        return false;
    // Messages the procedure makes up itself carry no native event; the library has seen the real one.
    const SDL_Event* event = platform->CurrentNativeEvent();
    if (!event)
        return false;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(editor->context);
    Platform::ImGuiBackendProcessEvent(event);
    ImGui::SetCurrentContext(previous);
    return false;
}
}
