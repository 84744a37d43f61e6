// The editor in a real window: Ctrl+G typed into the X server shows it, its main window is drawn over the
// game (pixels read back differ where it stands, and only there), and a real click on its "EngineCore"
// header opens the engine's inspector.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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
#include "platform/WindowMessages.h"
#include "tests/support/GameDriver.h"

using namespace R37;
namespace VirtualKey = R37::Platform::VirtualKey;

namespace
{
// A scene with nothing but its name, so any change between the two captured frames is put down to
// the editor.
class BlankScene : public BaseScene
{
public:
    BlankScene() : BaseScene("BlankScene") {}
};
}

TEST(EditorWindow, CtrlGShowsTheEditorOverTheGameAndAClickOpensTheEngineInspector)
{
    const std::string why = Testing::WhyNoDesktop();
    if (!why.empty())
        GTEST_SKIP() << why;
    EngineCore& engine = EngineCore::GetInstance();
    // The test builds its own set of systems and needs the engine to start with none.
    ASSERT_TRUE(engine.systems.empty());
    Testing::TempFolder folder; // the library's "imgui.ini" lands here
    Testing::GameInProcess game(folder.path);

    engine.AddSystem<EventSystem>();
    engine.AddSystem<InputSystem>();
    PlatformSystem* platform = engine.AddSystem<PlatformSystem>();
    engine.AddSystem<GraphicsSystem>();
    SceneSystem* scenes = engine.AddSystem<SceneSystem>();
    ImGuiSystem* editor = engine.AddSystem<ImGuiSystem>();
    engine.AddSystem<SceneLoadCheatSystem>();
    engine.AddSystem<GeneralCheatSystem>();
    platform->settings.title = "r37 editor test";
    RegisterDeveloperTools(engine);
    scenes->ChangeScene<BlankScene>();
    ASSERT_TRUE(game.Start());

    ASSERT_TRUE(game.Focus());
    // Baseline frame taken before the editor is shown; later pixels are compared against it.
    const Testing::Frame hidden = game.Capture();
    ASSERT_FALSE(hidden.pixels.empty());

    ASSERT_TRUE(game.KeyDown(VirtualKey::Control));
    ASSERT_TRUE(game.KeyDown('G'));
    // The keys stay held while up to 200 frames run, and are released afterwards whether or not
    // the editor appeared, so no key stays down for the steps that follow.
    const bool shown = game.FramesUntil([&] { return editor->showMainWindow; }, 200);
    game.KeyUp('G');
    game.KeyUp(VirtualKey::Control);
    ASSERT_TRUE(shown) << "Ctrl+G typed into the window shows the editor";
    // A few more frames run before the capture is compared.
    game.Frames(5);
    const Testing::Frame visible = game.Capture();
    // Equal sizes keep At(x, y) pointing at the same pixel in both frames.
    ASSERT_EQ(visible.pixels.size(), hidden.pixels.size());

    // ImGui calls act on the current context, so the editor's context must be made current before
    // its window is looked up by the "###ImGui" ID.
    ImGui::SetCurrentContext(editor->context);
    ImGuiWindow* mainWindow = ImGui::FindWindowByName("###ImGui");
    ASSERT_NE(mainWindow, nullptr);
    ASSERT_TRUE(mainWindow->Active);
    // Clamped to the frame: a window at x = -10 with width 300 gives left 0 and right 290.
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
            // Compares the first three bytes of each pixel only.
            const bool changed = !std::equal(visible.At(x, y), visible.At(x, y) + 3, hidden.At(x, y));
            if (x >= left && x < right && y >= top && y < bottom)
            {
                ++inside;
                changedInside += changed;
            }
            else
                changedOutside += changed;
        }
    // More than half rather than all, so spots where the editor's colour matches the game's still
    // pass.
    EXPECT_GT(changedInside, inside / 2) << "the main window covers its rectangle";
    EXPECT_EQ(changedOutside, 0) << "and nothing else";

    // The header sits under the title bar and the frame-rate line.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float fontSize = ImGui::GetFontSize();
    // Title bar height: one font line plus frame padding above and below.
    const float titleBar = fontSize + style.FramePadding.y * 2.0f;
    const int clickX = left + 60;
    // Below the title bar and window padding, skips the frame-rate line and its spacing, then aims
    // at the header's middle; with font 13, FramePadding.y 3, WindowPadding.y 8 and ItemSpacing.y
    // 4 that is Pos.y + 19 + 8 + 13 + 4 + 6.5 + 3 = Pos.y + 53.5, truncated.
    const int clickY = static_cast<int>(mainWindow->Pos.y + titleBar + style.WindowPadding.y + fontSize +
                                        style.ItemSpacing.y + fontSize / 2.0f + style.FramePadding.y);
    // The header's open state is stored in the window's StateStorage under the label hashed with
    // the window's ID as seed; 0 means closed.
    const ImGuiID header = ImHashStr("EngineCore", 0, mainWindow->ID);
    ASSERT_EQ(mainWindow->StateStorage.GetInt(header, 0), 0) << "closed until clicked";
    // Kept to check that the window's content grows once the inspector opens.
    const float contentBefore = mainWindow->ContentSize.y;

    ASSERT_TRUE(game.MouseTo(clickX, clickY));
    // The button is held across 10 frames so the press is seen in at least one frame before it is
    // released.
    ASSERT_TRUE(game.ButtonDown(1));
    game.Frames(10);
    game.ButtonUp(1);
    const bool opened = game.FramesUntil([&] { return mainWindow->StateStorage.GetInt(header, 0) != 0; }, 100);
    game.Frames(3);
    EXPECT_TRUE(opened) << "a real click on \"EngineCore\" opens the engine's inspector";
    // Growth of more than one font line shows that the inspector drew lines below the header.
    EXPECT_GT(mainWindow->ContentSize.y, contentBefore + fontSize) << "the inspector's lines are drawn";

    // Prints the window rectangle and the click point when the test fails or R37_KEEP_FRAMES is
    // set, to help find where the click landed.
    if (testing::Test::HasFailure() || std::getenv("R37_KEEP_FRAMES"))
        std::printf("editor window at (%d, %d)-(%d, %d), click at (%d, %d)\n", left, top, right, bottom, clickX,
                    clickY);
}
