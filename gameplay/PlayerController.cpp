#include "gameplay/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Stream.h"
#include "engine/TileGrid.h"
#include "engine/TilemapCollider.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimator.h"
#include "engine/graphics/TilemapRenderer.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
namespace
{
constexpr float kLongestStep = 1.0f / 60.0f; // seconds
constexpr int kMostSteps = 3600;             // a minute of game time in one frame

bool IsActionDown(const std::string& action)
{
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    return aliases && aliases->IsAliasDown(action);
}

bool IsActionTriggered(const std::string& action)
{
    AliasSystem* aliases = EngineCore::GetInstance().GetSystem<AliasSystem>();
    return aliases && aliases->IsAliasTriggered(action);
}

Vec2 SavedPlayerPosition()
{
    SaveSystem* saves = EngineCore::GetInstance().GetSystem<SaveSystem>();
    return saves ? saves->playerPosition : Vec2{};
}

// Why the player cannot start at a position in this scene, or null when it can: its box (a point for a
// player without one) in or against a wall, or its centre off every tile layer of a scene that has some. A
// box that touches a wall's face walks into it. Layers still waiting to start count: the scene's objects
// start in file order, and the player may come first.
const char* WhyNotAStart(const ObjectManager& manager, Vec2 position, Vec2 boxCenter, Vec2 boxSize)
{
    bool anyLayer = false, onLayer = false, inWall = false;
    auto visit = [&](const Object* object) {
        const Transform* transform = object->GetComponent<Transform>();
        int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
        if (const TilemapCollider* walls = object->GetComponent<TilemapCollider>())
        {
            anyLayer = true;
            const TileGrid grid = transform ? TileGrid::Of(*transform, walls->width, walls->height) : TileGrid{};
            onLayer = onLayer || grid.CellsUnder(position, Vec2{}, firstColumn, firstRow, lastColumn, lastRow);
            if (grid.CellsUnder(boxCenter, boxSize, firstColumn, firstRow, lastColumn, lastRow))
                for (int row = firstRow; row <= lastRow && !inWall; ++row)
                    for (int column = firstColumn; column <= lastColumn && !inWall; ++column)
                        inWall = walls->IsSolidCell(column, row);
        }
        if (const TilemapRenderer* tiles = object->GetComponent<TilemapRenderer>())
        {
            anyLayer = true;
            const TileGrid grid = transform ? TileGrid::Of(*transform, tiles->width, tiles->height) : TileGrid{};
            onLayer = onLayer || grid.CellsUnder(position, Vec2{}, firstColumn, firstRow, lastColumn, lastRow);
        }
    };
    for (const Object* object : manager.objects)
        visit(object);
    for (const Object* object : manager.pending)
        visit(object);
    if (inWall)
        return "puts the player in or against a wall";
    if (anyLayer && !onLayer)
        return "lies outside the map";
    return nullptr;
}

void PlayWalkSound(const Object& object)
{
    if (AudioEmitter* emitter = object.GetComponent<AudioEmitter>())
        emitter->Play("Walk");
}

void PauseWalkSound(const Object& object)
{
    if (AudioEmitter* emitter = object.GetComponent<AudioEmitter>())
        emitter->Pause("Walk");
}

ParticleEmitter* WalkParticles(const Object& object)
{
    Object* child = object.GetChild("PlayerWalkParticles");
    return child ? child->GetComponent<ParticleEmitter>() : nullptr;
}

void SetWalkParticlesRunning(const Object& object, bool running)
{
    if (ParticleEmitter* particles = WalkParticles(object))
        particles->running = running;
}

// The dust vanishes at once rather than fading out.
void ClearWalkParticles(const Object& object)
{
    ParticleEmitter* particles = WalkParticles(object);
    if (!particles)
        return;
    particles->running = false;
    particles->KillAll();
}

// The newer of two opposite keys wins; both pressed in one frame give the negative side.
float AxisInput(float previous, const char* negative, const char* positive)
{
    const bool negativeDown = IsActionDown(negative);
    const bool positiveDown = IsActionDown(positive);
    if (IsActionTriggered(negative))
        return -1.0f;
    if (negativeDown && !positiveDown)
        return -1.0f;
    if (IsActionTriggered(positive))
        return 1.0f;
    if (positiveDown && !negativeDown)
        return 1.0f;
    if (!negativeDown && !positiveDown)
        return 0.0f;
    return previous;
}

// Truncated; data out of int range saturates instead of overflowing.
int FrameOf(float value)
{
    return SaturateToInt(value);
}

// A new range keeps the current frame when it lies inside, so turning on the spot does not restart.
void SetRange(SpriteAnimator& animator, Vec2 range)
{
    animator.frameRange = range;
    if (animator.currentFrame > FrameOf(range.y) || animator.currentFrame < FrameOf(range.x))
        animator.currentFrame = FrameOf(range.x);
}
}

PlayerController::PlayerController() : BaseBehavior("PlayerController") {}

PlayerController::PlayerController(const PlayerController& other)
    : BaseBehavior(other), EventListener(other), paused(other.paused), walking(other.walking),
      maxVelocity(other.maxVelocity), friction(other.friction), acceleration(other.acceleration),
      leftRange(other.leftRange), rightRange(other.rightRange), upRange(other.upRange), downRange(other.downRange),
      leftIdleRange(other.leftIdleRange), rightIdleRange(other.rightIdleRange), upIdleRange(other.upIdleRange),
      downIdleRange(other.downIdleRange), drawPriorityOffset(other.drawPriorityOffset)
{
}

PlayerController::~PlayerController() = default;

void PlayerController::Read(Stream& stream)
{
    stream.Read("Max Velocity", maxVelocity);
    stream.Read("Friction", friction);
    stream.Read("Acceleration", acceleration);
    stream.Read("Left Animation Range", leftRange);
    stream.Read("Right Animation Range", rightRange);
    stream.Read("Up Animation Range", upRange);
    stream.Read("Down Animation Range", downRange);
    stream.Read("Left Idle Animation Range", leftIdleRange);
    stream.Read("Right Idle Animation Range", rightIdleRange);
    stream.Read("Up Idle Animation Range", upIdleRange);
    stream.Read("Down Idle Animation Range", downIdleRange);
    stream.Read("Draw Priority Offset", drawPriorityOffset);
}

void PlayerController::Write(Stream& stream)
{
    stream.Write("Max Velocity", maxVelocity);
    stream.Write("Friction", friction);
    stream.Write("Acceleration", acceleration);
    stream.Write("Left Animation Range", leftRange);
    stream.Write("Right Animation Range", rightRange);
    stream.Write("Up Animation Range", upRange);
    stream.Write("Down Animation Range", downRange);
    stream.Write("Left Idle Animation Range", leftIdleRange);
    stream.Write("Right Idle Animation Range", rightIdleRange);
    stream.Write("Up Idle Animation Range", upIdleRange);
    stream.Write("Down Idle Animation Range", downIdleRange);
    stream.Write("Draw Priority Offset", drawPriorityOffset);
}

void PlayerController::Initialize()
{
    AddListener(nullptr, &PlayerController::OnGenericEvent);

    // (0, 0) means nothing was saved: the archetype's or the scene's position stands.
    const Vec2 saved = SavedPlayerPosition();
    if (saved.x == 0.0f && saved.y == 0.0f)
        return;
    Object* object = GetOwner();
    // A save made after a fall through a wall must not keep the player there for good.
    const ObjectManager* manager = object ? dynamic_cast<const ObjectManager*>(object->owner) : nullptr;
    // The box the walls stop, where the saved position puts it (the player is a top-level object).
    Vec2 boxCenter = saved, boxSize;
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    const BaseCollider* collider = object ? object->GetComponent<BaseCollider>() : nullptr;
    if (const auto* box = dynamic_cast<const RectangleCollider*>(collider))
    {
        const Vec2 scale = transform ? transform->GetWorldScale() : Vec2{1.0f, 1.0f};
        boxCenter = Vec2{saved.x + box->translationOffset.x, saved.y + box->translationOffset.y};
        boxSize = Vec2{box->scaleOffset.x * scale.x, box->scaleOffset.y * scale.y};
    }
    if (const char* why = manager ? WhyNotAStart(*manager, saved, boxCenter, boxSize) : nullptr)
    {
        char place[64];
        std::snprintf(place, sizeof place, "(%g, %g)", saved.x, saved.y);
        Trace(2) << "[PlayerController] The saved position " << place << " " << why
                 << "; the player starts where the scene puts them.\n";
        return;
    }
    if (transform)
    {
        transform->translation = saved;
        transform->isDirty = true;
    }
}

void PlayerController::Update(float dt)
{
    if (paused)
        return;
    direction.y = AxisInput(direction.y, "DOWN", "UP");
    direction.x = AxisInput(direction.x, "LEFT", "RIGHT");
    ApplyAnimation();
    ApplyWalkEffects();
    ApplyVelocity(dt);

    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
        object->drawPriority = drawPriorityOffset - transform->GetWorldTranslation(false, false).y;
}

void PlayerController::ApplyAnimation()
{
    Object* object = GetOwner();
    SpriteAnimator* animator = object ? object->GetComponent<SpriteAnimator>() : nullptr;
    if (!animator)
        return;
    // Sideways first: a diagonal shows the left or right walk.
    Vec2 range = idleRange;
    if (direction.x > 0.0f)
    {
        range = rightRange;
        idleRange = rightIdleRange;
    }
    else if (direction.x < 0.0f)
    {
        range = leftRange;
        idleRange = leftIdleRange;
    }
    else if (direction.y > 0.0f)
    {
        range = upRange;
        idleRange = upIdleRange;
    }
    else if (direction.y < 0.0f)
    {
        range = downRange;
        idleRange = downIdleRange;
    }
    SetRange(*animator, range);
}

void PlayerController::ApplyWalkEffects()
{
    Object* object = GetOwner();
    const bool moving = direction.x != 0.0f || direction.y != 0.0f;
    if (object)
        SetWalkParticlesRunning(*object, moving);
    if (moving && !walking)
    {
        walking = true;
        if (object)
            PlayWalkSound(*object);
    }
    else if (!moving && walking)
    {
        walking = false;
        if (object)
            PauseWalkSound(*object);
    }
}

void PlayerController::ApplyVelocity(float dt)
{
    Object* object = GetOwner();
    Physics* physics = object ? object->GetComponent<Physics>() : nullptr;
    if (!physics)
        return;
    Vec2 d = direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f)
    {
        d.x /= length;
        d.y /= length;
    }
    // Acceleration and friction act in steps of at most a 60th of a second: a frame at 60 frames a second
    // or faster is one step, a slow frame as many as the frames it stands for, so the walking speed does
    // not depend on the frame rate. The bound on steps only keeps a wild time scale from stalling a frame.
    const int steps = std::clamp(SaturateToInt(std::ceil(dt / kLongestStep)), 1, kMostSteps);
    const float step = dt / static_cast<float>(steps);
    Vec2 v = physics->velocity;
    for (int i = 0; i < steps; ++i)
    {
        v.x += d.x * (step * acceleration);
        v.y += d.y * (step * acceleration);
        // Friction stops the player, never sends it backwards.
        const float loss = std::min(step * friction, 1.0f);
        v.x -= v.x * loss;
        v.y -= v.y * loss;
        const float squared = v.x * v.x + v.y * v.y;
        if (squared > maxVelocity * maxVelocity)
        {
            const float scale = maxVelocity / std::sqrt(squared);
            v.x *= scale;
            v.y *= scale;
        }
    }
    physics->velocity = v;
}

void PlayerController::OnGenericEvent(GenericEvent* event)
{
    Object* object = GetOwner();
    if (event->name == "Pause")
    {
        paused = true;
        if (enabled && object)
        {
            if (Physics* physics = object->GetComponent<Physics>())
                physics->velocity = Vec2{};
            // Freeze on the first frame of whatever shows now.
            if (SpriteAnimator* animator = object->GetComponent<SpriteAnimator>())
            {
                const float first = animator->frameRange.x;
                animator->frameRange = Vec2{first, first};
                if (animator->currentFrame != FrameOf(first))
                    animator->currentFrame = FrameOf(first);
                if (Sprite* sprite = object->GetComponent<Sprite>())
                    sprite->frameIndex = FrameOf(first);
            }
        }
    }
    else if (event->name == "Unpause")
    {
        paused = false;
    }

    if (event->name == "CutsceneStart")
    {
        // Stands still at once; paused is left alone, so content that wants a frozen player also pauses.
        walking = false;
        if (!object)
            return;
        if (SpriteAnimator* animator = object->GetComponent<SpriteAnimator>())
            SetRange(*animator, idleRange);
        ClearWalkParticles(*object);
        PauseWalkSound(*object);
    }
}

void PlayerController::DrawImGui()
{
    ImGui::Checkbox("Is Paused", &paused);
    ImGui::InputFloat("Max Velocity", &maxVelocity, 0.0f, 0.0f, "%.3f");
    ImGui::InputFloat("Friction", &friction, 0.0f, 0.0f, "%.3f");
    ImGui::InputFloat("Acceleration", &acceleration, 0.0f, 0.0f, "%.3f");
    ImGui::InputFloat2("Left Animation Range", &leftRange.x, "%.3f");
    ImGui::InputFloat2("Right Animation Range", &rightRange.x, "%.3f");
    ImGui::InputFloat2("Up Animation Range", &upRange.x, "%.3f");
    ImGui::InputFloat2("Down Animation Range", &downRange.x, "%.3f");
}
}
