/*
 * Plays a CommandAnimationAsset on its object. Each Update advances time and runs every command
 * whose time has come. Each command sets the target and easing rate of one channel: position,
 * rotation, scale, alpha or colour. Each channel then eases towards its target. Position commands
 * are offsets from basePosition, and movement made by other code is added to the base and the
 * target, so the animation travels with the object. Initialize sets the targets to the object's
 * current values so that nothing moves before the first command.
 */
#include "engine/graphics/CommandAnimator.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
namespace
{
// One step of a channel: t of the remaining distance, never past the target and never away from it.
float Approach(float current, float target, float t)
{
    // Example: from 0 towards 10 with t 0.25 gives 2.5. With t 2 the result is clamped to 10, and
    // a negative t is clamped to 0.
    const float next = current + t * (target - current);
    return std::clamp(next, std::min(current, target), std::max(current, target));
}

Vec2 Approach(Vec2 current, Vec2 target, float t)
{
    return Vec2{Approach(current.x, target.x, t), Approach(current.y, target.y, t)};
}
}

CommandAnimator::CommandAnimator() : BaseComponent("CommandAnimator") {}

// Passing this makes the copied combo belong to the copy. The animation pointer is shared.
CommandAnimator::CommandAnimator(const CommandAnimator& other)
    : BaseComponent(other), animation(other.animation), time(other.time), nextCommand(other.nextCommand),
      basePosition(other.basePosition), lastPosition(other.lastPosition), targetPosition(other.targetPosition),
      positionLerp(other.positionLerp), targetRotation(other.targetRotation), rotationLerp(other.rotationLerp),
      targetScale(other.targetScale), scaleLerp(other.scaleLerp), targetAlpha(other.targetAlpha),
      alphaLerp(other.alphaLerp), targetColor(other.targetColor), colorLerp(other.colorLerp),
      pendingFrame(other.pendingFrame), isLooping(other.isLooping), isRunning(other.isRunning),
      combo(other.combo, this)
{
}

CommandAnimator::~CommandAnimator() = default;

void CommandAnimator::Read(Stream& stream)
{
    std::string animationName;
    if (stream.Read("Animation", animationName))
    {
        auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
        // "NULL" is what Write stores for no animation: it is not a file to look for.
        animation = library && animationName != "NULL" ? library->GetAsset(animationName) : nullptr;
    }
    stream.Read("Is Looping", isLooping);
    stream.Read("Is Running", isRunning);
}

void CommandAnimator::Write(Stream& stream)
{
    if (animation)
        stream.Write("Animation", animation->name);
    else
        stream.WriteNull("Animation");
    stream.Write("Is Looping", isLooping);
    stream.Write("Is Running", isRunning);
}

void CommandAnimator::Initialize()
{
    Object* object = GetOwner();
    if (!object)
        return;
    if (Transform* transform = object->GetComponent<Transform>())
    {
        // The three positions start equal, so the first Update sees no drift and offsets count
        // from the current translation.
        basePosition = lastPosition = targetPosition = transform->translation;
        targetRotation = transform->rotation;
        targetScale = transform->scale;
    }
    if (Sprite* sprite = object->GetComponent<Sprite>())
    {
        targetAlpha = sprite->alpha;
        targetColor = sprite->color;
    }
}

void CommandAnimator::SetAnimation(const CommandAnimationAsset* newAnimation)
{
    // A null argument leaves the current animation in place.
    if (!newAnimation)
        return;
    animation = newAnimation;
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
        return;
    // The object returns to its base, which keeps whatever others moved it by since the last update:
    // the new animation starts from there.
    basePosition.x += transform->translation.x - lastPosition.x;
    basePosition.y += transform->translation.y - lastPosition.y;
    transform->translation = basePosition;
    transform->isDirty = true;
    lastPosition = targetPosition = basePosition;
}

void CommandAnimator::Update(float dt)
{
    // The combo is updated even when stopped or without an animation, so an effect that has
    // started can finish.
    combo.Update(dt);
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    // Movement made by others carries the animation's frame of reference with it.
    if (transform)
    {
        // Drift is the change since the end of the last Update. Adding it to the target too keeps
        // an ease in progress aiming at the same offset.
        const Vec2 drift{transform->translation.x - lastPosition.x, transform->translation.y - lastPosition.y};
        basePosition.x += drift.x;
        basePosition.y += drift.y;
        targetPosition.x += drift.x;
        targetPosition.y += drift.y;
    }

    if (animation)
    {
        const int count = static_cast<int>(animation->commands.size());
        // The update after the last command ran rewinds; only a looping animation plays on.
        if (nextCommand >= count)
        {
            // Example: an empty animation meets this on every update, and a non-looping one stops
            // on its first.
            time = 0.0f;
            nextCommand = 0;
            if (!isLooping)
                isRunning = false;
        }
        if (isRunning)
        {
            time += dt;
            // A large dt can run several commands in one update. Later commands overwrite the
            // targets that earlier ones set.
            while (nextCommand < count && animation->commands[static_cast<size_t>(nextCommand)].time <= time)
                Execute(nextCommand++);

            if (transform)
            {
                // Example: dt 0.016 with lerp 5 covers 8% of the remaining distance this frame.
                transform->translation = Approach(transform->translation, targetPosition, dt * positionLerp);
                // fmod keeps the stored angle within (-360, 360), with the sign it had.
                transform->rotation =
                    std::fmod(Approach(transform->rotation, targetRotation, dt * rotationLerp), 360.0f);
                transform->scale = Approach(transform->scale, targetScale, dt * scaleLerp);
                transform->isDirty = true;
            }
            if (Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr)
            {
                const float t = dt * colorLerp;
                sprite->alpha = Approach(sprite->alpha, targetAlpha, dt * alphaLerp);
                sprite->color = Color{Approach(sprite->color.r, targetColor.r, t),
                                      Approach(sprite->color.g, targetColor.g, t),
                                      Approach(sprite->color.b, targetColor.b, t),
                                      Approach(sprite->color.a, targetColor.a, t)};
                // -1 means no frame is waiting. Without a Sprite the frame keeps waiting.
                if (pendingFrame != -1)
                {
                    sprite->frameIndex = pendingFrame;
                    pendingFrame = -1;
                }
            }
        }
    }

    // Recorded after this update's own movement, so the next drift measures only movement made by
    // others.
    if (transform)
        lastPosition = transform->translation;
}

void CommandAnimator::Execute(int index)
{
    // Reached only from Update's loop, which guarantees an animation and an index in range.
    const AnimationCommand& command = animation->commands[static_cast<size_t>(index)];
    const Vec4& value = command.value;
    switch (command.type)
    {
    case CommandType::Position:
        // Measured from the base, not from the current translation, so repeated commands do not
        // add up.
        targetPosition = Vec2{basePosition.x + value.x, basePosition.y + value.y};
        positionLerp = command.lerpScale;
        break;
    case CommandType::Rotation:
        targetRotation = value.x;
        rotationLerp = command.lerpScale;
        break;
    case CommandType::Scale:
        targetScale = Vec2{value.x, value.y};
        scaleLerp = command.lerpScale;
        break;
    case CommandType::Alpha:
        targetAlpha = value.x;
        alphaLerp = command.lerpScale;
        break;
    case CommandType::Color:
        targetColor = Color{value.x, value.y, value.z, value.w};
        colorLerp = command.lerpScale;
        break;
    case CommandType::SpriteIndex:
        // Stored and applied near the end of this same Update, once the sprite is found.
        pendingFrame = SaturateToInt(value.x);
        break;
    case CommandType::EffectCombo:
        combo = command.combo; // keeps this animator as the owner
        // Starts the copied combo at once.
        combo.Play();
        break;
    case CommandType::None:
        break;
    }
}

void CommandAnimator::DrawImGui()
{
    // Used as the hidden "##" part of the labels, so each animator keeps its own checkboxes.
    const std::string id = std::to_string(this->id);
    ImGui::Checkbox(("Is Looping##" + id).c_str(), &isLooping);
    ImGui::Checkbox(("Is Running##" + id).c_str(), &isRunning);
    ImGui::Text("Command Animation: %s", animation ? animation->name.c_str() : "NULL");
}
}
