/*
 * Adds each update's dt to a running count and destroys the owner once the count reaches Time.
 */
#include "gameplay/DestroySelfOnTime.h"

#include "engine/Object.h"
#include "engine/Stream.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
DestroySelfOnTime::DestroySelfOnTime() : BaseBehavior("DestroySelfOnTime") {}

DestroySelfOnTime::~DestroySelfOnTime() = default;

void DestroySelfOnTime::Read(Stream& stream)
{
    stream.Read("Time", time);
}

void DestroySelfOnTime::Write(Stream& stream)
{
    stream.Write("Time", time);
}

void DestroySelfOnTime::Update(float dt)
{
    timer += dt;
    // With Time at 0 or below the object goes at its first update, and Destroy is asked again on
    // each later update that still runs.
    if (timer >= time)
        if (Object* object = GetOwner())
            object->Destroy();
}

BaseComponent* DestroySelfOnTime::Clone() const
{
    // The copy keeps the original's timer, so it starts counting from where the original stood.
    DestroySelfOnTime* copy = new DestroySelfOnTime(*this);
    copy->name = "DestroySelfOnTime";
    copy->enabled = true;
    return copy;
}

void DestroySelfOnTime::DrawImGui()
{
    InspectorFloatField("Time", time);
    InspectorFloatField("Timer", timer);
}
}
