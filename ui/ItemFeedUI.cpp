#include "ui/ItemFeedUI.h"

#include <vector>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/Physics.h"
#include "engine/RandomNumberSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "gameplay/DataLookups.h"
#include "gameplay/ResourceInventorySystem.h"
#include "ui/ItemFeedUIBar.h"

namespace R37
{
namespace
{
// Interface units a row moves up for each newer row, and out to the right when it leaves.
constexpr float kRowStep = 50.0f;
constexpr float kLeaveDistance = 200.0f;
// Where the burst starts, world units from the feed's place on screen.
constexpr Vec2 kBurstOffset{1.5f, 1.25f};

template <typename C>
C* ChildComponent(Object* object, const std::string& childName)
{
    Object* child = object ? object->GetChild(childName) : nullptr;
    return child ? child->GetComponent<C>() : nullptr;
}
}

ItemFeedUI::ItemFeedUI() : BaseBehavior("ItemFeedUI") {}

ItemFeedUI::ItemFeedUI(const ItemFeedUI& other) : BaseBehavior(other), EventListener(other), maxRows(other.maxRows) {}

ItemFeedUI::~ItemFeedUI() = default;

void ItemFeedUI::Initialize()
{
    AddListener(nullptr, &ItemFeedUI::OnItemPickup);
}

void ItemFeedUI::Update(float dt)
{
    (void)dt;
    Object* feed = GetOwner();
    if (!feed)
        return;
    // Destroying detaches the row, so the one after it is looked at one update later.
    std::vector<Object*>& rows = feed->children;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ItemFeedUIBar* bar = rows[i]->GetComponent<ItemFeedUIBar>();
        if (bar && bar->isFinished)
            rows[i]->Destroy();
    }
}

void ItemFeedUI::OnItemPickup(ItemPickupEvent* event)
{
    Object* feed = GetOwner();
    auto* manager = feed ? dynamic_cast<ObjectManager*>(feed->owner) : nullptr;
    if (!manager)
        return;

    // The newest rows move up a place; from the maxRows-th on they leave.
    int place = 1;
    for (auto child = feed->children.rbegin(); child != feed->children.rend(); ++child)
    {
        ItemFeedUIBar* bar = (*child)->GetComponent<ItemFeedUIBar>();
        if (!bar)
            continue;
        if (place < maxRows)
        {
            bar->target.y += kRowStep;
        }
        else
        {
            bar->isShown = false;
            bar->target.x += kLeaveDistance;
        }
        ++place;
    }

    EngineCore& engine = EngineCore::GetInstance();
    ResourceInventorySystem* inventory = engine.GetSystem<ResourceInventorySystem>();
    ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>();
    const std::string spriteName = inventory ? inventory->GetItem(event->itemName).spriteName : std::string();
    const SpriteSource* icon = CachedIcon(spriteName);

    Object* row = factory ? factory->MakeObject("UI/ItemFeed/ItemFeedUIBar") : nullptr;
    if (row)
    {
        if (UIText* amount = ChildComponent<UIText>(row, "ItemFeedUIText"))
            amount->text = "x" + std::to_string(event->count);
        if (UIText* total = ChildComponent<UIText>(row, "ItemFeedUITextTotal"))
            total->text = std::to_string(inventory ? inventory->GetItemCount(event->itemName) : -1);
        if (UISprite* sprite = ChildComponent<UISprite>(row, "ItemFeedUIBarSprite"))
            sprite->spriteSource = icon;
    }

    Burst(spriteName, icon, event->count);

    if (!row)
        return;
    manager->AddObject(row);
    row->parent = feed;
    feed->children.push_back(row);
}

const SpriteSource* ItemFeedUI::CachedIcon(const std::string& spriteName)
{
    auto cached = spriteCache.find(spriteName);
    if (cached != spriteCache.end())
        return cached->second;
    const SpriteSource* icon = LookUpAsset<SpriteSource>(spriteName);
    spriteCache.emplace(spriteName, icon);
    return icon;
}

void ItemFeedUI::Burst(const std::string& spriteName, const SpriteSource* icon, int32_t count)
{
    Object* feed = GetOwner();
    ParticleEmitter* emitter = feed ? feed->GetComponent<ParticleEmitter>() : nullptr;
    if (!emitter)
        return;
    EngineCore& engine = EngineCore::GetInstance();

    emitter->spriteSource = icon;
    RandomNumberSystem* random = engine.GetSystem<RandomNumberSystem>();
    // In floats: a large pickup times three must not overflow.
    const float perSpawn = static_cast<float>(random ? random->RandomInt(2, 3) : 2) * static_cast<float>(count);
    emitter->perSpawn = Vec2{perSpawn, perSpawn};

    // The burst drifts with the player, so it keeps up with the camera that follows them.
    Vec2 carried;
    auto* manager = dynamic_cast<ObjectManager*>(feed->owner);
    Object* player = manager ? manager->FindObject("Player") : nullptr;
    if (Physics* physics = player ? player->GetComponent<Physics>() : nullptr)
        carried = physics->velocity;
    emitter->velocityOffset = carried;

    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    const Vec2 camera = graphics ? graphics->camera.position : Vec2{};
    const Vec2 screen = emitter->GetScreenPosition();
    // The emitter's place is put back after the burst: GetScreenPosition reads it, and a second pickup
    // in the same frame (a breaking hit gives two) would otherwise start from the first burst's place.
    const Vec2 rest = emitter->position;
    emitter->position = Vec2{camera.x + screen.x + kBurstOffset.x, camera.y + screen.y + kBurstOffset.y};
    emitter->SpawnParticles(spriteName);
    emitter->position = rest;
}
}
