/*
 * Holds a list of alternative effects read under one key; each effect is a set of delayed cues:
 * archetype spawns, sounds, controller vibrations, one command animation and events. Play picks
 * one effect at random, resets its cues and restarts the timer. Update then advances the timer and
 * fires each cue of that effect once its delay has passed, in a fixed order, acting through the
 * owner's object: its scene, AudioEmitter and CommandAnimator, plus the controller and event
 * systems. Play ends on the first Update that finds every cue already fired. Write mirrors Read
 * key for key, and DrawImGui edits the same fields live.
 */
#include "engine/graphics/EffectCombo.h"

#include <algorithm>
#include <cstdint>

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/BaseComponent.h"
#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/audio/AudioAsset.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/CommandAnimator.h"

namespace R37
{
namespace
{
// Clamps to [0, 1] and scales to the 16-bit motor range, truncating: 0.5 gives 32767, -0.2 gives 0
// and 1.5 gives 65535.
uint16_t MotorSpeed(float speed)
{
    return static_cast<uint16_t>(std::clamp(speed, 0.0f, 1.0f) * 65535.0f);
}

// Null both for a null component and for an owner that is not an Object, so every caller can test
// a single pointer.
Object* OwnerObject(BaseComponent* component)
{
    return component ? dynamic_cast<Object*>(component->owner) : nullptr;
}

// One tree node listing the cues of a kind, each under its own ID so their equal labels never clash.
template <typename Cue, typename Draw>
void DrawCueList(const char* label, std::vector<Cue>& cues, Draw drawCue)
{
    if (!ImGui::TreeNode(label))
        return;
    for (size_t i = 0; i < cues.size(); ++i)
    {
        ImGui::PushID(static_cast<int>(i));
        drawCue(cues[i]);
        ImGui::PopID();
    }
    ImGui::TreePop();
}
}

// Starts with no effects and not playing; Read or DrawImGui fills it.
EffectCombo::EffectCombo(const std::string& key_, BaseComponent* owner_)
    : EngineBaseClass("EffectCombo"), key(key_), comboOwner(owner_)
{
}

// Copies the cue data for another owner; the base is made fresh rather than copied, and chosen is
// not copied, so it keeps its default initialiser.
EffectCombo::EffectCombo(const EffectCombo& other, BaseComponent* newOwner)
    : EngineBaseClass("EffectCombo"), key(other.key), comboOwner(newOwner), playing(other.playing),
      timer(other.timer), effects(other.effects)
{
}

// A plain copy that keeps the same owner; chosen again takes its default initialiser.
EffectCombo::EffectCombo(const EffectCombo& other)
    : EngineBaseClass(other), key(other.key), comboOwner(other.comboOwner), playing(other.playing),
      timer(other.timer), effects(other.effects)
{
}

// comboOwner is not assigned: the combo stays with the component it belongs to.
EffectCombo& EffectCombo::operator=(const EffectCombo& other)
{
    if (this == &other)
        return *this;
    key = other.key;
    playing = other.playing;
    timer = other.timer;
    effects = other.effects;
    chosen = -1; // the list it pointed into was replaced
    return *this;
}

EffectCombo::~EffectCombo() = default;

void EffectCombo::Read(Stream& stream)
{
    // Reads nothing when the key is absent, leaving effects as they were. Effects read here are
    // appended to any already held, not put in their place.
    Stream list;
    if (!stream.Read(key, list))
        return;
    EngineCore& engine = EngineCore::GetInstance();
    // Either library may be missing; its cues then keep no asset, and Write will store them as
    // NULL.
    auto* sounds = engine.GetSystem<AssetLibrarySystem<AudioAsset>>();
    auto* animations = engine.GetSystem<AssetLibrarySystem<const CommandAnimationAsset>>();

    for (Stream& element : list)
    {
        Effect effect;
        // Files written before kept the animation cue's flag and delay under these keys; the plain
        // "Is Looping" and "Delay" below win when both are there.
        element.Read("Animation Is Looping", effect.animation.isLooping);
        element.Read("Animation Delay", effect.animation.delay);
        Stream cues;
        if (element.Read("Archetypes", cues))
            for (Stream& cue : cues)
            {
                ArchetypeSpawn spawn;
                cue.Read("Name", spawn.name);
                cue.Read("Position Offset", spawn.offset);
                cue.Read("Delay", spawn.delay);
                effect.archetypes.push_back(spawn);
            }
        if (element.Read("Sounds", cues))
            for (Stream& cue : cues)
            {
                SoundCue sound;
                std::string soundName;
                // "NULL" is what Write stores for no sound: nothing to look up.
                if (cue.Read("Sound Name", soundName) && soundName != "NULL" && sounds)
                    sound.sound = sounds->GetAsset(soundName);
                cue.Read("Delay", sound.delay);
                effect.sounds.push_back(sound);
            }
        if (element.Read("Vibrations", cues))
            for (Stream& cue : cues)
            {
                VibrationCue vibration;
                cue.Read("Left Motor Speed", vibration.left);
                cue.Read("Right Motor Speed", vibration.right);
                cue.Read("Duration", vibration.duration);
                cue.Read("Delay", vibration.delay);
                effect.vibrations.push_back(vibration);
            }
        std::string animationName;
        // An empty name, like "NULL", means no animation. The cue itself always exists, because
        // every effect has exactly one.
        if (element.Read("Animation", animationName) && !animationName.empty() && animationName != "NULL" && animations)
            effect.animation.animation = animations->GetAsset(animationName);
        // Read after the legacy keys so that these values overwrite them, as the comment above
        // describes.
        element.Read("Is Looping", effect.animation.isLooping);
        element.Read("Delay", effect.animation.delay);
        if (element.Read("Events", cues))
            for (Stream& cue : cues)
            {
                EventCue event;
                cue.Read("Key", event.key);
                cue.Read("Delay", event.delay);
                effect.events.push_back(event);
            }
        effects.push_back(std::move(effect));
    }
}

void EffectCombo::Write(Stream& stream)
{
    // One array element per effect under the combo's key; with no effects the key is not written
    // at all.
    for (const Effect& effect : effects)
    {
        Stream element;
        stream.AppendArrayElement(key, element);
        for (const ArchetypeSpawn& spawn : effect.archetypes)
        {
            Stream cue;
            element.AppendArrayElement("Archetypes", cue);
            cue.Write("Name", spawn.name);
            cue.Write("Position Offset", spawn.offset);
            cue.Write("Delay", spawn.delay);
        }
        for (const SoundCue& sound : effect.sounds)
        {
            Stream cue;
            element.AppendArrayElement("Sounds", cue);
            if (sound.sound)
                cue.Write("Sound Name", sound.sound->name);
            else
                cue.WriteNull("Sound Name");
            cue.Write("Delay", sound.delay);
        }
        for (const VibrationCue& vibration : effect.vibrations)
        {
            Stream cue;
            element.AppendArrayElement("Vibrations", cue);
            cue.Write("Left Motor Speed", vibration.left);
            cue.Write("Right Motor Speed", vibration.right);
            cue.Write("Duration", vibration.duration);
            cue.Write("Delay", vibration.delay);
        }
        if (effect.animation.animation)
            element.Write("Animation", effect.animation.animation->name);
        else
            element.WriteNull("Animation");
        element.Write("Is Looping", effect.animation.isLooping);
        element.Write("Delay", effect.animation.delay);
        for (const EventCue& event : effect.events)
        {
            Stream cue;
            element.AppendArrayElement("Events", cue);
            cue.Write("Key", event.key);
            cue.Write("Delay", event.delay);
        }
    }
}

void EffectCombo::Play()
{
    if (effects.empty())
        return;
    // Replaying while already playing starts over: the timer returns to zero and the newly chosen
    // effect's cues are re-armed. Cues of a previously chosen effect are left as they were.
    timer = 0.0f;
    playing = true;
    int last = static_cast<int>(effects.size()) - 1;
    RandomNumberSystem* random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    // With no random system the first effect is always used. The clamp keeps chosen a valid index
    // even if RandomInt were to return a value outside [0, last].
    chosen = random ? random->RandomInt(0, last) : 0;
    chosen = std::clamp(chosen, 0, last);
    Effect& effect = effects[static_cast<size_t>(chosen)];
    for (ArchetypeSpawn& cue : effect.archetypes)
        cue.done = false;
    for (SoundCue& cue : effect.sounds)
        cue.done = false;
    for (VibrationCue& cue : effect.vibrations)
        cue.done = false;
    effect.animation.done = false;
    for (EventCue& cue : effect.events)
        cue.done = false;
}

void EffectCombo::Update(float dt)
{
    // Nothing runs before Play has chosen an effect, after the list has shrunk under chosen, or
    // without an owner.
    if (!comboOwner || !playing || chosen < 0 || chosen >= static_cast<int>(effects.size()))
        return;
    timer += dt;
    // Cleared by any cue still pending at the start of its check, including one that fires this
    // frame. So playing stops one frame after the last cue fires. For example, an effect with only
    // an animation at delay 0 fires on the first Update and stops on the second.
    bool allFired = true;

    Vec2 ownerPosition;
    if (Object* object = OwnerObject(comboOwner))
        if (Transform* transform = object->GetComponent<Transform>())
            ownerPosition = transform->GetWorldTranslation(false, false);

    // Cues fire in this order within a frame; content relies on it.
    Effect& effect = effects[static_cast<size_t>(chosen)];
    FireArchetypes(effect, ownerPosition, allFired);
    FireSounds(effect, allFired);
    FireVibrations(effect, allFired);
    FireAnimation(effect, allFired);
    FireEvents(effect, allFired);

    if (allFired)
        playing = false;
}

// Each cue is marked done before spawning, so a failed spawn is not retried.
void EffectCombo::FireArchetypes(Effect& effect, Vec2 ownerPosition, bool& allFired)
{
    for (ArchetypeSpawn& cue : effect.archetypes)
    {
        if (cue.done)
            continue;
        allFired = false;
        if (timer < cue.delay)
            continue;
        cue.done = true;
        ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
        Object* spawned = factory ? factory->MakeObject(cue.name, false, "NULL") : nullptr;
        if (!spawned)
            continue;
        if (Transform* transform = spawned->GetComponent<Transform>())
        {
            Vec2 own = transform->GetWorldTranslation(false, false);
            // The sum of the spawned object's own world position, the cue's offset and the owner's
            // position, written into its translation. A prefab at (1, 0) with offset (0, 2) on an
            // owner at (10, 5) lands at (11, 7).
            transform->translation = Vec2{own.x + cue.offset.x + ownerPosition.x, own.y + cue.offset.y + ownerPosition.y};
            transform->isDirty = true;
        }
        Object* ownerObject = OwnerObject(comboOwner);
        // The spawn joins the same ObjectManager that holds the owner's object.
        ObjectManager* manager = ownerObject ? dynamic_cast<ObjectManager*>(ownerObject->owner) : nullptr;
        if (manager)
            manager->AddObject(spawned);
        else
            delete spawned; // nowhere to live: an owner not yet in a scene
    }
}

void EffectCombo::FireSounds(Effect& effect, bool& allFired)
{
    for (SoundCue& cue : effect.sounds)
    {
        if (cue.done)
            continue;
        allFired = false;
        if (timer < cue.delay)
            continue;
        cue.done = true;
        Object* object = OwnerObject(comboOwner);
        AudioEmitter* emitter = object ? object->GetComponent<AudioEmitter>() : nullptr;
        // A missing emitter or sound still consumes the cue.
        if (cue.sound && emitter)
            emitter->Play(cue.sound->name);
    }
}

void EffectCombo::FireVibrations(Effect& effect, bool& allFired)
{
    for (VibrationCue& cue : effect.vibrations)
    {
        if (cue.done)
            continue;
        allFired = false;
        if (timer < cue.delay)
            continue;
        cue.done = true; // a vibration the pad cannot take now is dropped, not deferred
        ControllerInputSystem* controller = EngineCore::GetInstance().GetSystem<ControllerInputSystem>();
        if (!controller || !controller->isConnected || controller->isPaused || !controller->vibrationEnabled)
            continue;
        // The timer is set before the speeds; the cue's duration replaces any vibration already
        // running.
        controller->vibrationTimer = cue.duration;
        controller->SetMotorSpeeds(MotorSpeed(cue.left), MotorSpeed(cue.right));
    }
}

void EffectCombo::FireAnimation(Effect& effect, bool& allFired)
{
    AnimationCue& cue = effect.animation;
    if (cue.done)
        return;
    allFired = false;
    if (timer < cue.delay)
        return;
    // Marked done even when there is no animation or no animator, so an effect without an
    // animation still finishes.
    cue.done = true;
    Object* object = OwnerObject(comboOwner);
    CommandAnimator* animator = object ? object->GetComponent<CommandAnimator>() : nullptr;
    if (!cue.animation || !animator)
        return;
    // Restarts from the first command and time zero, even when the animator was already running
    // this same animation.
    animator->SetAnimation(cue.animation);
    animator->isLooping = cue.isLooping;
    animator->time = 0.0f;
    animator->nextCommand = 0;
    animator->isRunning = true;
}

void EffectCombo::FireEvents(Effect& effect, bool& allFired)
{
    for (EventCue& cue : effect.events)
    {
        if (cue.done)
            continue;
        allFired = false;
        if (timer < cue.delay)
            continue;
        cue.done = true;
        // The combo is passed as the event's sender; the event lives only until the end of this
        // iteration.
        GenericEvent event(cue.key, this);
        if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
            events->Send(&event);
    }
}

void EffectCombo::DrawImGui()
{
    // The "##" suffix hides the id from the label but makes the ImGui ID unique, so two combos
    // with the same key do not share tree state.
    std::string suffix = "##" + std::to_string(id);
    if (!ImGui::TreeNode((key + suffix).c_str()))
        return;
    ImGui::Checkbox(("Timer On" + suffix).c_str(), &playing);
    ImGui::InputFloat(("Timer" + suffix).c_str(), &timer, 0.0f, 0.0f, "%.3f");
    for (size_t e = 0; e < effects.size(); ++e)
    {
        Effect& effect = effects[e];
        ImGui::PushID(static_cast<int>(e));
        if (ImGui::TreeNode(("Effect " + std::to_string(e + 1)).c_str()))
        {
            DrawCueList("Archetypes", effect.archetypes, [](ArchetypeSpawn& cue) {
                char buffer[256] = {};
                // The buffer is zeroed, so the copy stays terminated. Names of 256 characters or
                // more show truncated, and the shortened text is stored back only if the field is
                // edited.
                cue.name.copy(buffer, sizeof(buffer) - 1);
                if (ImGui::InputText("Name", buffer, sizeof(buffer)))
                    cue.name = buffer;
                ImGui::InputFloat2("Position", &cue.offset.x, "%.3f");
                ImGui::InputFloat("Delay", &cue.delay, 0.0f, 0.0f, "%.3f");
            });
            DrawCueList("Sounds", effect.sounds, [](SoundCue& cue) {
                ImGui::Text("Sound: %s", cue.sound ? cue.sound->name.c_str() : "NULL");
                ImGui::InputFloat("Delay", &cue.delay, 0.0f, 0.0f, "%.3f");
            });
            DrawCueList("Vibrations", effect.vibrations, [](VibrationCue& cue) {
                ImGui::InputFloat("Left Motor Speed", &cue.left, 0.0f, 0.0f, "%.3f");
                ImGui::InputFloat("Right Motor Speed", &cue.right, 0.0f, 0.0f, "%.3f");
                ImGui::InputFloat("Duration", &cue.duration, 0.0f, 0.0f, "%.3f");
                ImGui::InputFloat("Delay", &cue.delay, 0.0f, 0.0f, "%.3f");
            });
            if (ImGui::TreeNode("Command Animation"))
            {
                ImGui::Text("Command Animation: %s",
                            effect.animation.animation ? effect.animation.animation->name.c_str() : "NULL");
                ImGui::Checkbox("Is Looping", &effect.animation.isLooping);
                ImGui::InputFloat("Delay", &effect.animation.delay, 0.0f, 0.0f, "%.3f");
                ImGui::TreePop();
            }
            DrawCueList("Events", effect.events, [](EventCue& cue) {
                // The event's key is the label; equal keys in one list stay distinct through
                // DrawCueList's per-index ID.
                ImGui::InputFloat(cue.key.c_str(), &cue.delay, 0.0f, 0.0f, "%.3f");
            });
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::TreePop();
}
}
