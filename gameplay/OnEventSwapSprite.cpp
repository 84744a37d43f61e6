/*
 * Gives the owner's Sprite the stored sprite source a delay after an event whose name equals key.
 * OnGenericEvent only arms it, and Update adds dt while armed until the timer passes the delay.
 * When saveSystem is set, Initialize asks the SaveSystem whether key has already occurred and
 * swaps at once.
 */
#include "gameplay/OnEventSwapSprite.h"

#include <imgui.h>

#include "engine/Object.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/DataLookups.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
OnEventSwapSprite::OnEventSwapSprite() : BaseBehavior("OnEventSwapSprite") {}

OnEventSwapSprite::~OnEventSwapSprite() = default;

void OnEventSwapSprite::Read(Stream& stream)
{
    stream.Read("Save System", saveSystem);
    stream.Read("Key", key);
    stream.Read("Delay", delay);
    std::string spriteName;
    // Without a "Sprite" key the current sprite is kept.
    if (stream.Read("Sprite", spriteName))
        sprite = LookUpAssetUnlessNull<SpriteSource>(spriteName);
}

void OnEventSwapSprite::Write(Stream& stream)
{
    stream.Write("Save System", saveSystem);
    stream.Write("Key", key);
    stream.Write("Delay", delay);
    stream.Write("Sprite", AssetNameOrNull(sprite));
}

void OnEventSwapSprite::Initialize()
{
    AddListener(nullptr, &OnEventSwapSprite::OnGenericEvent);
    // The listener is added before this return, so the event-driven swap works without saveSystem.
    if (!saveSystem || !sprite)
        return;
    SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>();
    if (saves && saves->HasEventOccurred(key))
        Swap();
}

void OnEventSwapSprite::Update(float dt)
{
    if (!armed)
        return;
    timer += dt;
    // Strictly above: with delay 0.5 and dt 0.2 the timer reads 0.2, 0.4, then 0.6, and the swap
    // happens on the third update.
    if (timer <= delay)
        return;
    armed = false;
    // Reset so that a later event waits the full delay again.
    timer = 0.0f;
    Swap();
}

void OnEventSwapSprite::Swap()
{
    Object* object = GetOwner();
    Sprite* target = object ? object->GetComponent<Sprite>() : nullptr;
    if (target && sprite)
        target->spriteSource = sprite;
}

BaseComponent* OnEventSwapSprite::Clone() const
{
    OnEventSwapSprite* copy = new OnEventSwapSprite(*this);
    copy->name = "OnEventSwapSprite";
    copy->enabled = true;
    return copy;
}

void OnEventSwapSprite::DrawImGui()
{
    InspectorTextField("Key", key);
    InspectorFloatField("Delay", delay);
    ImGui::Text("Sprite: %s", sprite ? sprite->name.c_str() : "NULL");
}

void OnEventSwapSprite::OnGenericEvent(GenericEvent* event)
{
    // A repeat while armed does not reset the timer, so the pending swap keeps its original time.
    if (event->name == key)
        armed = true;
}
}
