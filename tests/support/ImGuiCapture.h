// Runs an inspector inside a headless editor frame and returns the text it drew, one line per item.
#pragma once

#include <functional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

namespace R37::Testing
{
inline std::string CaptureImGuiText(const std::function<void()>& draw)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    ImGui::NewFrame();
    ImGui::Begin("Capture");
    ImGui::LogToBuffer();
    draw();
    std::string text = context->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::EndFrame();

    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    return text;
}
}
