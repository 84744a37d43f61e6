/*
 * Keeps one process-wide list of initialised interactables. Initialize appends this object, the
 * destructor removes the first entry that points to it, and LiveInteractables exposes the list
 * read-only.
 */
#include "gameplay/Interactable.h"

#include <algorithm>

#include <imgui.h>

#include "engine/Stream.h"

namespace R37
{
namespace
{
// Function-local so it exists before any interactable, prototypes included, is made or destroyed.
std::vector<Interactable*>& LiveList()
{
    static std::vector<Interactable*> list;
    return list;
}
}

Interactable::~Interactable()
{
    std::vector<Interactable*>& list = LiveList();
    // A copy that was never initialised is not found, so destroying it leaves the list unchanged.
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

void Interactable::Read(Stream& stream)
{
    stream.Read("Is Interactable", interactable);
    stream.Read("Distance", distance);
}

void Interactable::Write(Stream& stream)
{
    stream.Write("Is Interactable", interactable);
    stream.Write("Distance", distance);
}

void Interactable::Initialize()
{
    LiveList().push_back(this);
}

void Interactable::DrawImGui()
{
    ImGui::Checkbox("Is Interactable", &interactable);
    ImGui::InputFloat("Distance", &distance, 0.0f, 0.0f, "%.3f");
}

const std::vector<Interactable*>& Interactable::LiveInteractables()
{
    return LiveList();
}
}
