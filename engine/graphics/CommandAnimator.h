// CommandAnimator: plays one command animation on its object. Each update runs the commands whose time
// has come, then moves the object's Transform and first Sprite a fraction of the way towards the targets
// they set. Positions are offsets from a base position that follows whatever else moves the object, so an
// animation plays wherever the object stands. Meant for objects with a Transform; without one only the
// sprite channels run.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"
#include "engine/graphics/EffectCombo.h"

namespace R37
{
class CommandAnimationAsset;

class CommandAnimator : public BaseComponent
{
public:
    CommandAnimator();
    // The combo is copied for the new animator, which becomes its owner.
    CommandAnimator(const CommandAnimator& other);
    CommandAnimator& operator=(const CommandAnimator&) = delete;
    ~CommandAnimator() override;

    BaseComponent* Clone() const override { return new CommandAnimator(*this); }
    // "Animation" (looked up by name; one that cannot be loaded leaves none), "Is Looping", "Is Running".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same keys; no animation is written as "NULL"
    // Targets start where the object is, so nothing moves until a command retargets it.
    void Initialize() override;
    void Update(float dt) override;
    void DrawImGui() override;

    // Switches to the animation from where the object stands now; null is ignored. Playback time, the
    // next command and the other targets are left alone: a fresh start also sets time and nextCommand to
    // 0 and isRunning.
    void SetAnimation(const CommandAnimationAsset* newAnimation);

    const CommandAnimationAsset* animation = nullptr; // not owned: the animation library's
    float time = 0.0f;   // seconds of playback
    int nextCommand = 0; // index of the next command to run
    Vec2 basePosition;   // what Position offsets are measured from
    Vec2 lastPosition;   // the Transform's translation at the end of the last update
    Vec2 targetPosition;
    float positionLerp = 1.0f;
    float targetRotation = 0.0f; // degrees
    float rotationLerp = 1.0f;
    Vec2 targetScale;
    float scaleLerp = 1.0f;
    float targetAlpha = 0.0f;
    float alphaLerp = 1.0f;
    Color targetColor;
    float colorLerp = 1.0f;
    int pendingFrame = -1; // -1: no frame change waiting for the sprite
    bool isLooping = false;
    bool isRunning = true;
    EffectCombo combo{"", this}; // plays the animation's Effect Combo commands

private:
    void Execute(int index);
};
}
