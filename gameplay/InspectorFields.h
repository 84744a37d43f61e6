// Inspector widgets the game's behaviours share: a text field over a 256-byte buffer and a float field
// without step buttons that also takes scientific notation.
#pragma once

#include <cstdio>
#include <string>

#include <imgui.h>

namespace R37
{
// Edits text through a 256-byte buffer, so longer text is cut to 255 bytes once it is edited.
inline bool InspectorTextField(const char* label, std::string& text)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
    if (!ImGui::InputText(label, buffer, sizeof(buffer)))
        return false;
    text = buffer;
    return true;
}

inline bool InspectorFloatField(const char* label, float& value)
{
    return ImGui::InputFloat(label, &value, 0.0f, 0.0f, "%.3f", ImGuiInputTextFlags_CharsScientific);
}
}
