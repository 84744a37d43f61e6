/*
 * Swaps the owner's sprite face in response to GenericEvents. Read fills the emote list, and
 * Initialize subscribes OnGenericEvent. OnGenericEvent compares each delivered event's name with
 * the emote keys and points the Sprite at the matching sprite asset.
 */
#include "gameplay/EmoteSwap.h"

#include "engine/Object.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/DataLookups.h"

namespace R37
{
EmoteSwap::EmoteSwap() : BaseBehavior("EmoteSwap") {}

EmoteSwap::~EmoteSwap() = default;

void EmoteSwap::Read(Stream& stream)
{
    Stream list;
    // Without an "Emotes" array the list stays as it is; elements missing a field keep the
    // struct's placeholder values.
    if (!ReadArray(stream, "Emotes", list))
        return;
    for (Stream& element : list)
    {
        Emote emote;
        element.Read("Sprite Name", emote.spriteName);
        element.Read("Key", emote.key);
        emotes.push_back(emote);
    }
}

void EmoteSwap::Initialize()
{
    AddListener(nullptr, &EmoteSwap::OnGenericEvent);
}

BaseComponent* EmoteSwap::Clone() const
{
    EmoteSwap* copy = new EmoteSwap(*this);
    copy->name = "EmoteSwap";
    copy->enabled = true;
    return copy;
}

void EmoteSwap::OnGenericEvent(GenericEvent* event)
{
    Object* object = GetOwner();
    Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr;
    // Without a Sprite the event is ignored; a sprite name the library lacks sets the source to
    // null rather than keeping the old face.
    if (!sprite)
        return;
    // Every match applies in list order, so the last emote with the key is the one that shows.
    for (const Emote& emote : emotes)
        if (emote.key == event->name)
            sprite->spriteSource = LookUpAsset<SpriteSource>(emote.spriteName);
}
}
