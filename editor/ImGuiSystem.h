// ImGuiSystem: the in-game editor. Owns the UI library's context and its back ends on the game's window
// and GPU context; every frame it draws the main window (frame rate and the engine's inspector, which
// walks every system, scene, object and component) and the tool windows the developer opened. Hidden
// until the "Toggle ImGui" cheat shows it; while hidden no editor window is drawn, though the library
// still runs an empty frame each frame.
// Without a window (headless runs, tests) the library runs on its own with no back ends: frames are
// built, nothing is drawn.
// The library's settings and log files are its defaults, "imgui.ini" and "imgui_log.txt" in the working
// directory. Docking is not available in the library version we build on, so no docking flag is set.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/BaseSystem.h"
#include "engine/PlatformSystem.h"

struct ImGuiContext;

namespace R37
{
class ImGuiSystem : public BaseSystem
{
public:
    // One registered tool window. The draw function draws the whole window, its title included.
    struct Window
    {
        bool open = false;
        std::string name; // the label of its checkbox in the inspector
        std::function<void()> draw;
    };

    ImGuiSystem();
    ~ImGuiSystem() override;

    void Initialize() override;
    void Update(float dt) override; // starts the frame and draws the windows
    void Render() override;         // hands the frame to the renderer
    void Exit() override;
    void DrawImGui() override;

    // Appends a closed window at the end; the reference stays valid for the system's life.
    Window& AddWindow(std::function<void()> draw, const std::string& windowName);

    // The window hook: passes the native event to the library. Answers false: the library only records
    // input, the game and the default procedure still see every message.
    static bool WndProcHook(WindowHandle window, uint32_t message, Platform::WParam wParam,
                            Platform::LParam lParam);

    bool showMainWindow = false;
    std::string mainWindowTitle;
    // A deque: appending never moves earlier entries, so cheats may keep references to them.
    std::deque<Window> windows;
    ImGuiContext* context = nullptr; // owned; from Initialize to Exit

private:
    bool frameOpen = false; // a library frame was started and not yet rendered
};
}
