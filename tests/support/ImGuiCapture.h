// Runs an inspector inside a headless editor frame: the text it drew, one line per item, or a click on one
// of its items.
#pragma once

#include <functional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

namespace R37::Testing
{
// A context of its own, current while it lives, with its font built so that frames can run.
class HeadlessImGui
{
public:
    HeadlessImGui() : previous(ImGui::GetCurrentContext()), context(ImGui::CreateContext())
    {
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~HeadlessImGui()
    {
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(previous);
    }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;

    ImGuiContext* const previous;
    ImGuiContext* const context;
};

inline std::string CaptureImGuiText(const std::function<void()>& draw)
{
    HeadlessImGui imgui;
    ImGui::NewFrame();
    ImGui::Begin("Capture");
    ImGui::LogToBuffer();
    draw();
    std::string text = imgui.context->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::EndFrame();
    return text;
}

// Clicks the item of this label that the draw puts straight into its window, as the library's remote
// activation does: the press a mouse click gives, found by the item's identity rather than its place on
// screen. The click lands in the second of two frames.
inline void ClickImGuiItem(const std::function<void()>& draw, const char* label)
{
    HeadlessImGui imgui;
    for (int frame = 0; frame < 2; ++frame)
    {
        ImGui::NewFrame();
        ImGui::Begin("Capture");
        if (frame == 0)
            ImGui::ActivateItem(ImGui::GetID(label));
        draw();
        ImGui::End();
        ImGui::EndFrame();
    }
}
}
