#include "gameplay/ResourceInventorySystem.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "gameplay/ItemPickupEvent.h"

namespace R37
{
namespace
{
// Counts stay within +-INT32_MAX: a full stack stops growing instead of wrapping to a large debt, and
// minus any count is still a count, so emptying the inventory by adding minus each count always works.
constexpr int64_t kCountLimit = 2147483647;

int32_t SaturatedSum(int32_t count, int32_t amount)
{
    int64_t sum = int64_t{count} + int64_t{amount};
    if (sum > kCountLimit)
        sum = kCountLimit;
    if (sum < -kCountLimit)
        sum = -kCountLimit;
    return static_cast<int32_t>(sum);
}
}

ResourceInventorySystem::ResourceInventorySystem() : BaseSystem("ResourceInventorySystem") {}

ResourceInventorySystem::~ResourceInventorySystem() = default;

std::string ResourceInventorySystem::ToUpper(std::string text)
{
    // Byte by byte and locale-free: names in other scripts keep their bytes.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void ResourceInventorySystem::Read(Stream& stream)
{
    Stream types;
    if (!stream.Read("Item Types", types))
        return;
    for (Stream& type : types)
    {
        // A malformed element is still declared, with whatever could be read.
        InventoryItem item;
        type.Read("Name", item.name);
        type.Read("Sprite", item.spriteName);
        item.name = ToUpper(item.name);
        items.push_back(item);
    }
}

void ResourceInventorySystem::Exit()
{
    items.clear();
}

void ResourceInventorySystem::AddItem(const std::string& itemName, int32_t amount)
{
    if (amount == 0)
        return;
    const std::string upper = ToUpper(itemName);
    for (InventoryItem& item : items)
    {
        if (item.name != upper)
            continue;
        item.count = SaturatedSum(item.count, amount);
        if (amount >= 1)
        {
            // May re-enter AddItem from a listener: nothing of `item` is used after the send.
            ItemPickupEvent pickup(upper, amount, this);
            if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
                events->Send(&pickup);
        }
        return;
    }
}

int32_t ResourceInventorySystem::GetItemCount(const std::string& itemName) const
{
    const std::string upper = ToUpper(itemName);
    for (const InventoryItem& item : items)
        if (item.name == upper)
            return item.count;
    return -1;
}

InventoryItem ResourceInventorySystem::GetItem(const std::string& itemName) const
{
    for (const InventoryItem& item : items)
        if (item.name == itemName)
            return item;
    Trace(2) << "Couldn't Find Item From Name: " << itemName << ", In ResourceInventorySystem. \n";
    return InventoryItem();
}

void ResourceInventorySystem::DrawImGui()
{
    for (size_t i = 0; i < items.size(); ++i)
        ImGui::Text("%2.i. %s: %i", static_cast<int>(i + 1), items[i].name.c_str(), items[i].count);
}
}
