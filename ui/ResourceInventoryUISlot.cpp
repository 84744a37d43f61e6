/*
 * ResourceInventoryUISlot shows one inventory slot. SetItem stores the item name, looks up the
 * item's sprite through the inventory's record, gives it to the sprite child and enables the
 * slot's object. Update polls the inventory every frame for that name's count and writes it into
 * the text child.
 */
#include "ui/ResourceInventoryUISlot.h"

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "gameplay/DataLookups.h"
#include "gameplay/ResourceInventorySystem.h"

namespace R37
{
ResourceInventoryUISlot::ResourceInventoryUISlot() : BaseBehavior("ResourceInventoryUISlot") {}

ResourceInventoryUISlot::~ResourceInventoryUISlot() = default;

void ResourceInventoryUISlot::Update(float dt)
{
    (void)dt;
    ResourceInventorySystem* inventory = EngineCore::GetInstance().GetSystem<ResourceInventorySystem>();
    Object* object = GetOwner();
    if (!inventory || !object)
        return;
    // The count is read again every frame instead of being pushed by events, so the label follows
    // any change made to the inventory.
    count = inventory->GetItem(itemName).count;
    Object* label = object->GetChild("ResourceInventoryUIText");
    if (UIText* text = label ? label->GetComponent<UIText>() : nullptr)
        text->text = std::to_string(count);
}

void ResourceInventoryUISlot::SetItem(const std::string& item)
{
    itemName = item;
    Object* object = GetOwner();
    if (!object)
        return;
    ResourceInventorySystem* inventory = EngineCore::GetInstance().GetSystem<ResourceInventorySystem>();
    // Without the inventory the picture is null and is still assigned, which clears the icon.
    const SpriteSource* picture =
        inventory ? LookUpAsset<SpriteSource>(inventory->GetItem(itemName).spriteName) : nullptr;
    Object* icon = object->GetChild("ResourceInventoryUISprite");
    if (UISprite* sprite = icon ? icon->GetComponent<UISprite>() : nullptr)
        sprite->spriteSource = picture;
    object->enabled = true;
}
}
