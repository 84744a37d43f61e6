// The editor in a real window: Ctrl+G typed into the X server shows it, its main window is drawn over the
// game (pixels read back differ where it stands, and only there), and a real click on its "EngineCore"
// header opens the engine's inspector.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "editor/DeveloperTools.h"
#include "editor/GeneralCheatSystem.h"
#include "editor/ImGuiSystem.h"
#include "editor/SceneLoadCheatSystem.h"
#include "engine/BaseScene.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/InputSystem.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XWindow.h"

using namespace R37;

namespace
{
class BlankScene : public BaseScene
{
public:
    BlankScene() : BaseScene("BlankScene") {}
};

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

struct Frame
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};
}

TEST(EditorWindow, CtrlGShowsTheEditorOverTheGameAndAClickOpensTheEngineInspector)
{
    if (!Testing::RealDisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";
    EngineCore& engine = EngineCore::GetInstance();
    ASSERT_TRUE(engine.systems.empty());
    Testing::TempFolder folder; // the library's "imgui.ini" lands here
    Testing::WorkingDirectory workingDirectory(folder.path);
    struct Reset
    {
        ~Reset() { Testing::ResetEngine(); }
    } reset;

    engine.AddSystem<EventSystem>();
    engine.AddSystem<InputSystem>();
    PlatformSystem* platform = engine.AddSystem<PlatformSystem>();
    GraphicsSystem* graphics = engine.AddSystem<GraphicsSystem>();
    SceneSystem* scenes = engine.AddSystem<SceneSystem>();
    ImGuiSystem* editor = engine.AddSystem<ImGuiSystem>();
    engine.AddSystem<SceneLoadCheatSystem>();
    engine.AddSystem<GeneralCheatSystem>();
    platform->settings.title = "r37 editor test";
    RegisterDeveloperTools(engine);
    scenes->ChangeScene<BlankScene>();
    engine.Initialize();
    ASSERT_TRUE(graphics->d3d.IsReady());
    const std::string window = Testing::XWindowId(platform->SdlWindow());
    ASSERT_FALSE(window.empty());

    auto frame = [&] {
        engine.Update(1.0f / 60.0f);
        engine.Render();
        SDL_Delay(2);
    };
    auto framesUntil = [&](const std::function<bool()>& condition, int limit) {
        for (int i = 0; i < limit && engine.enabled; ++i)
        {
            frame();
            if (condition())
                return true;
        }
        return false;
    };
    // One frame drawn as the engine draws it, read back before it is presented.
    auto capture = [&] {
        engine.Update(1.0f / 60.0f);
        graphics->d3d.BeginFrame();
        for (BaseSystem* system : engine.systems)
            if (system->enabled)
                system->Render();
        graphics->d3d.EndSpriteBatch();
        Frame shot;
        EXPECT_TRUE(graphics->d3d.ReadBackBuffer(shot.pixels, shot.width, shot.height));
        graphics->d3d.Present();
        return shot;
    };

    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt)
    {
        Xdotool("windowfocus --sync " + window);
        focused = framesUntil([&] { return platform->isFocused; }, 100);
    }
    ASSERT_TRUE(focused);
    const Frame hidden = capture();

    ASSERT_TRUE(Xdotool("keydown ctrl keydown g"));
    const bool shown = framesUntil([&] { return editor->showMainWindow; }, 200);
    Xdotool("keyup g keyup ctrl");
    ASSERT_TRUE(shown) << "Ctrl+G typed into the window shows the editor";
    for (int i = 0; i < 5; ++i)
        frame();
    const Frame visible = capture();

    ImGui::SetCurrentContext(editor->context);
    ImGuiWindow* mainWindow = ImGui::FindWindowByName("###ImGui");
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(mainWindow->Active);
    const int left = std::max(0, static_cast<int>(mainWindow->Pos.x));
    const int top = std::max(0, static_cast<int>(mainWindow->Pos.y));
    const int right = std::min(visible.width, static_cast<int>(mainWindow->Pos.x + mainWindow->Size.x));
    const int bottom = std::min(visible.height, static_cast<int>(mainWindow->Pos.y + mainWindow->Size.y));
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    int inside = 0, changedInside = 0, changedOutside = 0;
    for (int y = 0; y < visible.height; ++y)
        for (int x = 0; x < visible.width; ++x)
        {
            const bool changed = !std::equal(visible.At(x, y), visible.At(x, y) + 3, hidden.At(x, y));
            if (x >= left && x < right && y >= top && y < bottom)
            {
                ++inside;
                changedInside += changed;
            }
            else
                changedOutside += changed;
        }
    EXPECT_GT(changedInside, inside / 2) << "the main window covers its rectangle";
    EXPECT_EQ(changedOutside, 0) << "and nothing else";

    // The header sits under the title bar and the frame-rate line.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float fontSize = ImGui::GetFontSize();
    const float titleBar = fontSize + style.FramePadding.y * 2.0f;
    const int clickX = left + 60;
    const int clickY = static_cast<int>(mainWindow->Pos.y + titleBar + style.WindowPadding.y + fontSize +
                                        style.ItemSpacing.y + fontSize / 2.0f + style.FramePadding.y);
    const ImGuiID header = ImHashStr("EngineCore", 0, mainWindow->ID);
    ASSERT_EQ(mainWindow->StateStorage.GetInt(header, 0), 0) << "closed until clicked";
    const float contentBefore = mainWindow->ContentSize.y;

    ASSERT_TRUE(Xdotool("mousemove --window " + window + " " + std::to_string(clickX) + " " +
                        std::to_string(clickY) + " mousedown 1"));
    for (int i = 0; i < 10; ++i)
        frame();
    Xdotool("mouseup 1");
    const bool opened = framesUntil([&] { return mainWindow->StateStorage.GetInt(header, 0) != 0; }, 100);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(opened) << "a real click on \"EngineCore\" opens the engine's inspector";
    EXPECT_GT(mainWindow->ContentSize.y, contentBefore + fontSize) << "the inspector's lines are drawn";

    if (testing::Test::HasFailure() || std::getenv("R37_KEEP_FRAMES"))
        std::printf("editor window at (%d, %d)-(%d, %d), click at (%d, %d)\n", left, top, right, bottom, clickX,
                    clickY);
}
