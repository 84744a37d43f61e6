/*
 * Sends a named event a set delay after each use. It can also unselect its button on use while
 * keeping the current picture on screen.
 */
#include "ui/EventButton.h"

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/graphics/Sprite.h"
#include "ui/BaseButton.h"

namespace R37
{
EventButton::EventButton() : BaseButtonEffect("EventButton") {}

EventButton::~EventButton() = default;

void EventButton::Read(Stream& stream)
{
    stream.Read("Key", key);
    stream.Read("Delay", delay);
    stream.Read("Disable On Use", disableOnUse);
}

void EventButton::Write(Stream& stream)
{
    stream.Write("Key", key);
    stream.Write("Delay", delay);
    stream.Write("Disable On Use", disableOnUse);
}

void EventButton::OnInteract()
{
    // The delay is armed before the disable check, so the event is sent either way.
    delayTimer = delay;
    Object* object = GetOwner();
    if (!disableOnUse || !object)
        return;
    BaseButton* button = object->GetComponent<BaseButton>();
    if (!button)
        return;
    // Unselecting shows the unselected look; the picture the player saw is put back.
    Sprite* sprite = object->GetComponent<Sprite>();
    const SpriteSource* shown = sprite ? sprite->spriteSource : nullptr;
    // Unselecting also plays "On Unselect" and tells every effect, this one included.
    button->SetSelected(false);
    if (sprite)
        sprite->spriteSource = shown;
}

void EventButton::Update(float dt)
{
    if (!CountDownButtonDelay(delayTimer, dt))
        return;
    if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
    {
        // The event is destroyed when this block ends, after Send returns.
        GenericEvent event(key, this);
        events->Send(&event);
    }
}
}
