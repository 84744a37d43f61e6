/*
 * Gives its object's CommandAnimator an animation, with looping and running flags, a delay after
 * each generic event named by its key. Initialize subscribes. If the save system remembers the
 * key, it either arms at once, so the animation replays after the delay, or sets suppressed so
 * that later events are ignored. Read resolves the animation by name through the asset lookup;
 * Write stores the name or a null.
 */
#include "gameplay/OnEventPlayAnimation.h"

#include <imgui.h>

#include "engine/Object.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/CommandAnimator.h"
#include "gameplay/DataLookups.h"
#include "gameplay/InspectorFields.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
OnEventPlayAnimation::OnEventPlayAnimation() : BaseBehavior("OnEventPlayAnimation") {}

OnEventPlayAnimation::~OnEventPlayAnimation() = default;

void OnEventPlayAnimation::Read(Stream& stream)
{
    stream.Read("Key", key);
    stream.Read("Delay", delay);
    stream.Read("Alter On Init", alterOnInit);
    std::string animationName;
    // "NULL" is what Write stores for no animation: it is not a file to look for.
    if (stream.Read("Animation", animationName))
        animation = animationName == "NULL" ? nullptr : LookUpAsset<CommandAnimationAsset>(animationName);
    stream.Read("Is Looping", isLooping);
    stream.Read("Is Running", isRunning);
}

void OnEventPlayAnimation::Write(Stream& stream)
{
    stream.Write("Key", key);
    stream.Write("Delay", delay);
    stream.Write("Alter On Init", alterOnInit);
    if (animation)
        stream.Write("Animation", animation->name);
    else
        stream.WriteNull("Animation");
    stream.Write("Is Looping", isLooping);
    stream.Write("Is Running", isRunning);
}

void OnEventPlayAnimation::Initialize()
{
    AddListener(nullptr, &OnEventPlayAnimation::OnGenericEvent);
    SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>();
    if (!saves || !saves->HasEventOccurred(key))
        return;
    // Arming here behaves as if the event had arrived at start, so the delay still applies.
    if (alterOnInit)
        armed = true;
    else
        suppressed = true;
}

void OnEventPlayAnimation::Update(float dt)
{
    if (!armed)
        return;
    timer += dt;
    // Example with delay 0.25 and dt 0.1: the timer reads 0.1 and 0.2 and waits, then reads 0.3
    // and plays in the third update.
    if (timer <= delay)
        return;
    armed = false;
    // The timer is reset so that the next event waits the full delay again.
    timer = 0.0f;
    Object* object = GetOwner();
    CommandAnimator* animator = object ? object->GetComponent<CommandAnimator>() : nullptr;
    // Without an animator the arming is still used up; the next event must arm it again.
    if (!animator)
        return;
    // The animator's clock and next command stay as they are; SetAnimation ignores no animation.
    animator->SetAnimation(animation);
    animator->isLooping = isLooping;
    animator->isRunning = isRunning;
}

BaseComponent* OnEventPlayAnimation::Clone() const
{
    OnEventPlayAnimation* copy = new OnEventPlayAnimation(*this);
    copy->name = "OnEventPlayAnimation";
    // Like the other clones, the copy keeps all settings, including armed and suppressed, and only
    // name and enabled are reset.
    copy->enabled = true;
    return copy;
}

void OnEventPlayAnimation::DrawImGui()
{
    InspectorTextField("Key", key);
    InspectorFloatField("Delay", delay);
    ImGui::Text("Command Animation: %s", animation ? animation->name.c_str() : "NULL");
    ImGui::Checkbox("Is Looping", &isLooping);
    ImGui::Checkbox("Is Running", &isRunning);
}

void OnEventPlayAnimation::OnGenericEvent(GenericEvent* event)
{
    // A repeat event while armed does not restart the timer, so the first event's delay still
    // governs.
    if (event->name == key && !suppressed)
        armed = true;
}
}
