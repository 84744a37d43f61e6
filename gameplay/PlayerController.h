// PlayerController: the player's legs. Turns the four direction actions into a velocity for the
// object's Physics, picks the walking or idle frames of its SpriteAnimator, switches the walk sound and
// the "PlayerWalkParticles" child's particles, keeps the draw priority in step with the height on screen,
// puts the player at its saved position at start, and reacts to "Pause", "Unpause" and "CutsceneStart".
// Every piece it drives is optional: what the object lacks is skipped.
#pragma once

#include "engine/BaseComponent.h"
#include "engine/EventListener.h"
#include "engine/MathTypes.h"

namespace R37
{
class GenericEvent;

class PlayerController : public BaseBehavior, public EventListener
{
public:
    PlayerController();
    // Copies every field but the direction and the idle range, which start over at (0, 0).
    PlayerController(const PlayerController& other);
    ~PlayerController() override;

    BaseComponent* Clone() const override { return new PlayerController(*this); }
    // "Max Velocity", "Friction", "Acceleration", the eight ranges, "Draw Priority Offset".
    void Read(Stream& stream) override;
    void Write(Stream& stream) override; // the same keys in the same order
    void Initialize() override;
    void Update(float dt) override;
    void DrawImGui() override;

    void OnGenericEvent(GenericEvent* event);

    bool paused = false;      // between "Pause" and "Unpause": Update does nothing
    bool walking = false;     // the walk sound is playing
    float maxVelocity = 0.0f; // world units per second
    float friction = 0.0f;    // fraction of the velocity removed per second
    float acceleration = 0.0f; // world units per second squared, along the input direction
    Vec2 direction;           // each axis -1, 0 or +1
    // Frame ranges: first and last frame of the SpriteAnimator, truncated to integers when used.
    Vec2 leftRange;
    Vec2 rightRange;
    Vec2 upRange;
    Vec2 downRange;
    Vec2 leftIdleRange;
    Vec2 rightIdleRange;
    Vec2 upIdleRange;
    Vec2 downIdleRange;
    Vec2 idleRange;           // the idle range of the last walking direction
    float drawPriorityOffset = 0.0f; // added to the negated height for the draw priority

private:
    void ApplyAnimation();
    void ApplyWalkEffects();
    void ApplyVelocity(float dt);
};
}
