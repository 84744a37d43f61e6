// Helpers for the inventory, save and achievement tests: a start-up block from JSON text, and a listener
// that records every pickup the inventory announces.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventListener.h"
#include "engine/Stream.h"
#include "gameplay/ItemPickupEvent.h"

namespace R37::Testing
{
// Reads JSON text into the given system, as the start-up file would give it its block.
template <typename System>
void ReadBlock(System& system, const std::string& text)
{
    Stream block;
    *block.Json() = nlohmann::json::parse(text);
    system.Read(block);
}

class PickupRecorder : public EventListener
{
public:
    PickupRecorder() { AddListener(nullptr, &PickupRecorder::OnPickup); }
    void OnPickup(ItemPickupEvent* pickup)
    {
        pickups.emplace_back(pickup->itemName, pickup->count);
        senders.push_back(pickup->sender);
    }

    std::vector<std::pair<std::string, int>> pickups;
    std::vector<const void*> senders;
};
}
