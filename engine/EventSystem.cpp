/*
 * Keeps registrations in per-key vectors of boxed entries and delivers by walking one vector by
 * index. Removal is two-phase: entries are flagged, and EraseRemoved drops them, and any emptied
 * group, only once deliveryDepth is back to 0, so a running callback and the group being walked
 * stay alive.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <imgui.h>

namespace R37
{
EventSystem::EventSystem() : BaseSystem("EventSystem") {}

EventSystem::~EventSystem() = default;

void EventSystem::Exit()
{
    if (deliveryDepth == 0)
    {
        groups.clear();
        hasRemoved = false;
        return;
    }
    // Exit from inside a handler: the running callbacks must outlive their own call.
    for (auto& [key, group] : groups)
        for (auto& entry : group)
            entry->removed = true;
    hasRemoved = true;
}

void EventSystem::RegisterListener(const void* senderFilter, EventListener* listener, Callback callback,
                                   const std::string& key)
{
    auto entry = std::make_unique<Listener>();
    entry->senderFilter = senderFilter;
    entry->listener = listener;
    entry->callback = std::move(callback);
    // The group is created at a key's first registration and erased again once its last entry is.
    auto group = groups.find(key);
    if (group == groups.end())
        group = groups.emplace(key, Group()).first;
    group->second.push_back(std::move(entry));
}

void EventSystem::RemoveListener(const EventListener* listener)
{
    for (auto& [key, group] : groups)
    {
        for (auto& entry : group)
        {
            if (entry->listener == listener)
            {
                entry->removed = true;
                hasRemoved = true;
            }
        }
    }
    // Inside a delivery the entries are only flagged; the outermost Deliver erases them.
    if (deliveryDepth == 0)
        EraseRemoved();
}

size_t EventSystem::CountListeners(const std::string& key) const
{
    auto group = groups.find(key);
    if (group == groups.end())
        return 0;
    // Flagged entries stay in the vector until erased, so they are left out of the count.
    return std::count_if(group->second.begin(), group->second.end(),
                         [](const std::unique_ptr<Listener>& entry) { return !entry->removed; });
}

void EventSystem::Deliver(std::string_view key, BaseMessage* message)
{
    if (!message)
        return;
    auto found = groups.find(key);
    if (found == groups.end())
        return;
    // Groups are erased only outside deliveries, so this reference holds until the walk ends.
    Group& group = found->second;

    ++deliveryDepth;
    // By index, re-reading the size: a handler registering for this class joins this delivery.
    for (size_t i = 0; i < group.size(); ++i)
    {
        Listener* entry = group[i].get();
        if (entry->removed || !entry->callback)
            continue;
        // A null filter matches every sender; otherwise the registered address must equal
        // message->sender exactly.
        if (!entry->senderFilter || entry->senderFilter == message->sender)
            entry->callback(message);
    }
    // Only the outermost delivery erases, and only when something was flagged: a handler removed
    // at depth 2 is erased when depth drops from 1 to 0.
    if (--deliveryDepth == 0 && hasRemoved)
        EraseRemoved();
}

void EventSystem::EraseRemoved()
{
    for (auto group = groups.begin(); group != groups.end();)
    {
        Group& entries = group->second;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const std::unique_ptr<Listener>& entry) { return entry->removed; }),
                      entries.end());
        // Emptied groups are dropped, so the map holds only keys with entries.
        group = entries.empty() ? groups.erase(group) : std::next(group);
    }
    hasRemoved = false;
}

void EventSystem::DrawImGui()
{
    for (const auto& group : groups)
    {
        size_t count = CountListeners(group.first);
        if (count == 0)
            continue;
        std::string line = ReadableTypeName(group.first.c_str()) + ":    " + std::to_string(count);
        ImGui::TextUnformatted(line.c_str());
    }
}
}
