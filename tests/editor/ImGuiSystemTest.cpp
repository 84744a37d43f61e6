// The editor's frames without a window: the library runs every frame, the main window and the tool
// windows appear only while the editor is shown, and the main window keeps one identity while its title
// follows the frame rate.
#include <regex>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/Object.h"
#include "tests/editor/EditorWorld.h"

using namespace R37;

namespace
{
class EditorFrames : public Testing::EditorWorld
{
protected:
    void EditorFrame(float dt = 1.0f / 60.0f)
    {
        editor->Update(dt);
        editor->Render();
    }

    // A parent with one child, listed in the current scene.
    Object* AddParentAndChild()
    {
        Object* parent = new Object("Parent");
        Object* child = new Object("Child");
        child->parent = parent;
        parent->children.push_back(child);
        Current()->manager.AddObject(parent);
        Current()->manager.Update(0.0f);
        return parent;
    }

    // Whether a window of that name (or "###id") was drawn in the last frame.
    bool Drawn(const char* windowName)
    {
        ImGui::SetCurrentContext(editor->context);
        ImGuiWindow* window = ImGui::FindWindowByName(windowName);
        return window && window->Active;
    }
};

TEST_F(EditorFrames, HiddenEditorDrawsNoWindowEvenWhenOpen)
{
    for (ImGuiSystem::Window& window : editor->windows)
        window.open = true;
    for (int i = 0; i < 3; ++i)
        EditorFrame();
    EXPECT_EQ(ImGui::GetFrameCount(), 3) << "the library still runs every frame";
    EXPECT_FALSE(Drawn("###ImGui"));
    EXPECT_FALSE(Drawn("Objects Window"));
    EXPECT_FALSE(Drawn("Dear ImGui Demo"));

    editor->showMainWindow = true;
    EditorFrame();
    EXPECT_TRUE(Drawn("###ImGui"));
    EXPECT_TRUE(Drawn("Objects Window")) << "the object window shows the current scene's objects";
    EXPECT_TRUE(Drawn("Dear ImGui Demo"));

    editor->windows[1].open = false;
    EditorFrame();
    EXPECT_FALSE(Drawn("Dear ImGui Demo"));
}

TEST_F(EditorFrames, TitleFollowsTheFrameRateUnderOneIdentity)
{
    editor->showMainWindow = true;
    EditorFrame(1.0f / 30.0f);
    ImGui::SetCurrentContext(editor->context);
    ImGuiWindow* first = ImGui::FindWindowByName("###ImGui");
    ASSERT_NE(first, nullptr);
    const std::string slowTitle = editor->mainWindowTitle;
    EXPECT_TRUE(std::regex_match(slowTitle, std::regex(R"(ImGui: \d+\.\d FPS###ImGui)"))) << slowTitle;

    for (int i = 0; i < 120; ++i)
        EditorFrame(1.0f / 240.0f);
    EXPECT_NE(editor->mainWindowTitle, slowTitle);
    EXPECT_EQ(ImGui::FindWindowByName("###ImGui"), first) << "one window, whatever its title says";
    EXPECT_TRUE(std::string(first->Name).rfind("ImGui: ", 0) == 0);
}

TEST_F(EditorFrames, WindowsRegisteredDuringTheRunComeLastAndClosed)
{
    editor->showMainWindow = true;
    int drawn = 0;
    ImGuiSystem::Window& late = editor->AddWindow([&drawn] { ++drawn; }, "Late Window");
    ImGuiSystem::Window& objectWindow = editor->windows[0];
    EXPECT_EQ(&editor->windows.back(), &late);
    EXPECT_FALSE(late.open);
    EditorFrame();
    EXPECT_EQ(drawn, 0);
    late.open = true;
    EditorFrame();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(&editor->windows[0], &objectWindow) << "earlier entries never move";
}

TEST_F(EditorFrames, ObjectWindowWithoutASceneIsSkipped)
{
    editor->showMainWindow = true;
    editor->windows[0].open = true;
    scenes->Exit(); // no current scene at all
    EditorFrame();
    EXPECT_FALSE(Drawn("Objects Window"));
}
}

TEST_F(EditorFrames, ObjectsWindowShowsOnceAndLookingChangesNothing)
{
    ObjectManager& manager = Current()->manager;
    Object* parent = AddParentAndChild();
    Object* child = parent->children[0];
    parent->enabled = false;

    // The editor's entry and the manager's own checkbox both ask for the window in the same frame.
    editor->showMainWindow = true;
    editor->windows[0].open = true;
    manager.showObjectsWindow = true;
    editor->AddWindow([&manager] { manager.DrawImGui(); }, "Manager Inspector").open = true;
    EditorFrame();
    ImGui::SetCurrentContext(editor->context);
    ImGuiWindow* window = ImGui::FindWindowByName("Objects Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->BeginCount, 1) << "shown once a frame";
    const float closedHeight = window->ContentSize.y;

    // The child's header opened, as a click on it would: its checkbox shows it inactive, unticked.
    window->StateStorage.SetInt(window->GetID(("Child##" + std::to_string(child->id)).c_str()), 1);
    for (int i = 0; i < 3; ++i)
        EditorFrame();
    EXPECT_GT(window->ContentSize.y, closedHeight) << "the child's inspector is drawn";
    EXPECT_TRUE(child->enabled) << "looking at a child of a disabled parent leaves its own flag";
    EXPECT_FALSE(child->IsEnabled());
}

TEST_F(EditorFrames, TheObjectsWindowsEnabledBoxWritesTheObjectsOwnFlag)
{
    Object* parent = AddParentAndChild();
    Object* child = parent->children[0];
    editor->showMainWindow = true;
    editor->windows[0].open = true;
    EditorFrame();
    ImGui::SetCurrentContext(editor->context);
    ImGuiWindow* window = ImGui::FindWindowByName("Objects Window");
    ASSERT_NE(window, nullptr);

    // The object's header alone open (as clicks on the headers would leave it, so that its box is in view);
    // then a click on its box, found by its identity.
    auto click = [&](Object* object) {
        for (Object* listed : Current()->manager.objects)
        {
            const std::string header = listed->name + "##" + std::to_string(listed->id);
            window->StateStorage.SetInt(window->GetID(header.c_str()), listed == object);
        }
        EditorFrame();
        const std::string id = std::to_string(object->id);
        ImGui::SetCurrentContext(editor->context);
        const ImGuiID scope = ImHashStr(id.c_str(), 0, window->ID);
        ImGui::ActivateItem(ImHashStr(("Enabled###" + id).c_str(), 0, scope));
        EditorFrame();
    };
    click(parent);
    EXPECT_FALSE(parent->enabled) << "a click on the ticked box clears the object's flag";
    EXPECT_TRUE(child->enabled);
    click(child);
    EXPECT_TRUE(child->enabled) << "the box of a child under a disabled parent shows unticked: a click ticks it";
    child->enabled = false;
    click(child);
    EXPECT_TRUE(child->enabled);
    click(parent);
    EXPECT_TRUE(parent->enabled);
    EXPECT_TRUE(child->IsEnabled());
    click(child);
    EXPECT_FALSE(child->enabled);
}

TEST(ImGuiSystemLog, StartAndExitAreLoggedAsInformation)
{
    EngineCore& engine = EngineCore::GetInstance();
    ImGuiSystem* editor = engine.AddSystem<ImGuiSystem>();
    std::string started;
    {
        Testing::LogCapture log(TraceInformation);
        editor->Initialize();
        started = log.Text();
    }
    std::string exited;
    {
        Testing::LogCapture log(TraceWarning);
        editor->Exit();
        exited = log.Text();
    }
    EXPECT_EQ(started, "[ImGuiSystem] Initalized sucessfully.\n");
    EXPECT_EQ(exited, "") << "information only: hidden at the warning threshold";
    Testing::ResetEngine();
}
