// SpriteAnimator: steps its object's first Sprite through a range of frames, one every frame duration.
// The player and the critters switch animations by writing the range, the current frame, the timer and
// the flags directly.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class SpriteAnimator : public BaseComponent
{
public:
    SpriteAnimator();
    ~SpriteAnimator() override;

    BaseComponent* Clone() const override { return new SpriteAnimator(*this); }
    void Read(Stream& stream) override;  // "Frame Duration", "Is Running", "Is Looping", "Frame Range"
    void Write(Stream& stream) override; // the same four keys
    void Initialize() override;          // starts at the first frame of the range
    void Update(float dt) override;      // only while running
    void DrawImGui() override;

    int currentFrame = 0;
    float frameTimer = 0.0f;    // seconds left on the current frame; an overshoot carries into the next
    float frameDuration = 0.0f; // seconds a frame
    bool isRunning = false;
    bool isLooping = false;
    bool isFinished = false;    // set once the range has been passed, looping or not
    // First and last frame, as floats in the data. The last is compared unsigned, so a negative one never
    // ends the range; a non-looping run stops on last - 1 while the sprite keeps showing the last.
    Vec2 frameRange{-1.0f, -1.0f};
};
}
