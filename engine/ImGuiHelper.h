// ImGuiHelper: the editor's inspector hook; an object that has nothing to show keeps the empty default.
#pragma once

namespace R37
{
class ImGuiHelper
{
public:
    virtual void DrawImGui();
    virtual ~ImGuiHelper() = default;
};
}
