/*
 * Steps the owner's Sprite through a frame range. Update counts the timer down by dt, moves
 * currentFrame on by one, wraps or stops past the range's last frame, then writes the frame into
 * the Sprite and refills the timer. Initialize sets the starting frame from the range.
 */
#include "engine/graphics/SpriteAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <imgui.h>

#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
SpriteAnimator::SpriteAnimator() : BaseComponent("SpriteAnimator") {}

SpriteAnimator::~SpriteAnimator() = default;

void SpriteAnimator::Read(Stream& stream)
{
    stream.Read("Frame Duration", frameDuration);
    stream.Read("Is Running", isRunning);
    stream.Read("Is Looping", isLooping);
    stream.Read("Frame Range", frameRange);
}

void SpriteAnimator::Write(Stream& stream)
{
    stream.Write("Frame Duration", frameDuration);
    stream.Write("Is Running", isRunning);
    stream.Write("Is Looping", isLooping);
    stream.Write("Frame Range", frameRange);
}

void SpriteAnimator::Initialize()
{
    // The timer is left as it is, so at 0 the first running Update steps straight to first + 1.
    currentFrame = SaturateToInt(frameRange.x);
}

void SpriteAnimator::Update(float dt)
{
    if (!isRunning)
        return;
    // Any dt that takes the timer to 0 or below advances exactly one frame, however far below it
    // goes.
    frameTimer -= dt;
    if (frameTimer > 0.0f)
        return;

    // Saturating: a range at the integer limit in data must not overflow the frame.
    const int64_t next = int64_t{currentFrame} + 1;
    currentFrame = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
    // With range (0, 3), frames 1, 2 and 3 pass, then next = 4 > 3 ends the range.
    if (static_cast<uint32_t>(next) > static_cast<uint32_t>(SaturateToInt(frameRange.y)))
    {
        isFinished = true;
        if (!isLooping)
        {
            // Stops one short of the last frame while the sprite keeps showing the last: movers that
            // restart the animation rely on it.
            isRunning = false;
            frameTimer = 0.0f;
            currentFrame = SaturateToInt(frameRange.y - 1.0f);
            // Returning here skips both the Sprite write and the timer refill.
            return;
        }
        // With looping range (0, 3), frame 3 wraps to 0, and 0 is written to the Sprite below.
        currentFrame = SaturateToInt(frameRange.x);
    }

    Object* object = GetOwner();
    Sprite* sprite = object ? object->GetComponent<Sprite>() : nullptr;
    if (!sprite)
    {
        Trace(2) << "[SpriteAnimator] Object \"" << (object ? object->name : std::string())
                 << "\" has no Sprite to animate.\n";
        return;
    }
    sprite->frameIndex = currentFrame;
    // The timer is refilled only after a write, so without a Sprite each Update advances again and
    // warns again.
    frameTimer += frameDuration;
}

void SpriteAnimator::DrawImGui()
{
    // Edits write the fields directly; negatives become positive, and nothing is kept inside the
    // range.
    if (ImGui::InputInt("Frame Index", &currentFrame))
        currentFrame = std::abs(currentFrame);
    if (ImGui::InputFloat2("Frame Range", &frameRange.x, "%.3f"))
    {
        frameRange.x = std::fabs(frameRange.x);
        frameRange.y = std::fabs(frameRange.y);
    }
    ImGui::InputFloat("Frame Delay", &frameTimer, 0.0f, 0.0f, "%.3f");
    ImGui::InputFloat("Frame Duration", &frameDuration, 0.0f, 0.0f, "%.3f");
    ImGui::Checkbox("Is Running", &isRunning);
    ImGui::Checkbox("Is Looping", &isLooping);
}
}
