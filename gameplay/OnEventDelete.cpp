/*
 * Destroys its object a delay after a generic event named by its key. If the save system already
 * remembers the key, it destroys the object during Initialize instead. While armed, Update
 * accumulates time and destroys once the timer reaches the delay.
 */
#include "gameplay/OnEventDelete.h"

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
OnEventDelete::OnEventDelete() : BaseBehavior("OnEventDelete") {}

OnEventDelete::~OnEventDelete() = default;

void OnEventDelete::Read(Stream& stream)
{
    stream.Read("Key", key);
    stream.Read("Delay", delay);
}

void OnEventDelete::Write(Stream& stream)
{
    stream.Write("Key", key);
    stream.Write("Delay", delay);
}

void OnEventDelete::Initialize()
{
    AddListener(nullptr, &OnEventDelete::OnGenericEvent);
    SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>();
    Object* object = GetOwner();
    // A missing owner or save system only skips the restore; the listener is still added first.
    if (object && saves && saves->HasEventOccurred(key))
        object->Destroy();
}

void OnEventDelete::Update(float dt)
{
    if (!armed)
        return;
    timer += dt;
    // Example with delay 0.5 and dt 0.25: the timer reads 0.25 and waits, then reads 0.5 and
    // destroys in the second update.
    if (timer < delay)
        return;
    armed = false;
    if (Object* object = GetOwner())
        object->Destroy();
}

BaseComponent* OnEventDelete::Clone() const
{
    return new OnEventDelete(*this);
}

void OnEventDelete::DrawImGui()
{
    InspectorTextField("Key", key);
    InspectorFloatField("Delay", delay);
}

void OnEventDelete::OnGenericEvent(GenericEvent* event)
{
    if (event->name == key)
        armed = true;
}
}
