/*
 * Moves its object's Transform to newTranslation a delay after a generic event named by its key.
 * The event only arms it. Update accumulates time, and once the timer is above the delay it
 * disarms, resets the timer and writes the translation.
 */
#include "gameplay/OnEventChangeTranslation.h"

#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"

namespace R37
{
OnEventChangeTranslation::OnEventChangeTranslation() : BaseBehavior("OnEventChangeTranslation") {}

OnEventChangeTranslation::~OnEventChangeTranslation() = default;

void OnEventChangeTranslation::Read(Stream& stream)
{
    stream.Read("Key", key);
    stream.Read("Delay", delay);
    stream.Read("New Translation", newTranslation);
}

void OnEventChangeTranslation::Initialize()
{
    AddListener(nullptr, &OnEventChangeTranslation::OnGenericEvent);
}

void OnEventChangeTranslation::Update(float dt)
{
    if (!armed)
        return;
    timer += dt;
    // Example with delay 0.5 and dt 0.2: the timer reads 0.2 and 0.4 and waits, then reads 0.6 and
    // moves in the third update.
    if (timer <= delay)
        return;
    armed = false;
    timer = 0.0f;
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
    {
        transform->translation = newTranslation;
        // The translation field is written directly, so the dirty flag is raised alongside it.
        transform->isDirty = true;
    }
}

BaseComponent* OnEventChangeTranslation::Clone() const
{
    return new OnEventChangeTranslation(*this);
}

void OnEventChangeTranslation::OnGenericEvent(GenericEvent* event)
{
    if (event->name == key)
        armed = true;
}
}
