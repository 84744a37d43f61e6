// ParticleEmitter: a fixed pool of CPU particles spawned on a timer (or on request) with every property
// drawn from a range, integrated with acceleration, optional gravity and drag, steered by attached
// effects, and drawn one mesh each. Weather layers drive emitters of their own; the wind effect reads
// the weather carried by the object named "Player".
// Depends on RandomNumberSystem for every draw (one generator output each, in a fixed order, so a seed
// replays every particle), on the mesh and sprite-source libraries, and on GraphicsSystem to draw.
// An eleventh effect is refused: the per-particle mask keeps one decimal digit per effect in 32 bits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Mesh;
class RandomNumberSystem;
class SpriteSource;
class WeatherNode;

class ParticleEmitter : public BaseComponent
{
public:
    // 96 bytes on 64-bit; the pool holds maxCount of them, never reallocated per spawn.
    struct Particle
    {
        float life = 0.0f; // seconds; 0 marks a slot that was never used
        float age = 0.0f;
        // A blank slot is free, not alive: were it false, the first update would count every blank slot
        // as a death and the live count would drift below the real one.
        bool dead = true;
        Color color{0.0f, 0.0f, 0.0f, 1.0f}; // added to the texture, as a sprite's colour
        float alpha = 0.0f;
        Vec2 scale;
        float rotation = 0.0f; // degrees
        float spin = 0.0f;     // degrees per second
        Vec2 position;
        Vec2 velocity;
        Vec2 acceleration;
        int32_t effects = 0; // decimal digit k is 1 when effect k applies to this particle
        const SpriteSource* sprite = nullptr; // not owned; null draws untextured
        bool hasGravity = false;
        float drag = 0.0f;
    };

    // The condition is given the emitter too, so a copied emitter's effects never point at the original.
    using Condition = std::function<bool(const ParticleEmitter& emitter, const Particle& particle)>;
    using Effector = std::function<void(ParticleEmitter& emitter, Particle& particle, float dt)>;

    struct Effect
    {
        std::string name;
        Condition condition;
        float chance = 1.0f; // 0 to 1: the share of new particles that carry it
        Effector effector;
    };

    static constexpr size_t maxEffects = 10;

    ParticleEmitter();
    ~ParticleEmitter() override;

    // Pool and effects included; no live count and no generator until its Initialize.
    BaseComponent* Clone() const override;
    void Read(Stream& stream) override;
    void Write(Stream& stream) override;
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;
    void Exit() override;
    void DrawImGui() override;

    // A number of particles drawn between the "Per Spawn" bounds; "empty" is the emitter's own sprite.
    void SpawnParticles(const std::string& spriteName);
    // One particle; nothing (and no draw) when the pool is full by count or the intensity is 0 or less.
    void SpawnParticle(const std::string& spriteName);
    // position back in world units for an emitter whose Transform is anchored to the screen.
    Vec2 GetScreenPosition() const;
    // Every particle dead at once, the live count 0.
    void KillAll();

    // Nothing is appended when either function is empty, or past the tenth effect (logged).
    void AddEffector(const Effector& effector, const Condition& condition, float chance, const std::string& name);
    // The condition life * start <= age <= life * end, both ends included.
    void ApplyEffectorOnTime(const Effector& effector, float start, float end, float chance, const std::string& name);
    // "WindEffect" appends the built-in wind as "wind" with chance 1; other names append nothing.
    void AddEffect(const std::string& effectName);

    // The wind: the second layer of the first Weather on "Player" in this emitter's object manager.
    static bool WindCondition(const ParticleEmitter& emitter, const Particle& particle);
    static void WindEffector(ParticleEmitter& emitter, Particle& particle, float dt);

    unsigned int maxCount = 0; // "Particle Max Count": the pool size
    int aliveCount = 0;
    bool looping = true;
    bool running = true; // spawning on the timer; set again to restart a run
    float runTime = 1.0f; // seconds of spawning when not looping
    float runTimer = 0.0f;
    Vec2 position;        // spawn centre; refreshed from the Transform at the end of every update
    Vec2 spawnArea;       // width and height of the spawn rectangle
    float spawnRate = 0.0f;       // seconds between spawns
    float spawnRateOffset = 0.0f; // a random extra interval, up to this
    float spawnTimer = 0.0f;
    // The pool: allocated at Initialize, reused slot by slot. Kill particles through KillAll (an effector may
    // kill or revive the particle it is given): a slot freed behind the emitter's back is found by a spawn
    // that finds no other, or else by the next update.
    std::vector<Particle> particles;
    bool isSquare = false;           // scale.x := scale.y
    const SpriteSource* spriteSource = nullptr; // not owned; the sprite of particles spawned with "empty"
    const Mesh* mesh = nullptr;                 // not owned; every particle's geometry
    Color color{0.0f, 0.0f, 0.0f, 1.0f};        // a particle's colour lies between color and color2,
    Color color2{0.0f, 0.0f, 0.0f, 1.0f};       // component by component
    // Two-number ranges are drawn between the smaller and the larger number, whatever their order.
    Vec2 alphaRange{1.0f, 1.0f};
    Vec2 lifeTime;
    Vec2 perSpawn{1.0f, 1.0f};
    Vec2 maxScale{1.0f, 1.0f};
    Vec2 minScale{1.0f, 1.0f};
    Vec2 rotation;             // degrees
    Vec2 rotationalVelocity;   // degrees per second
    Vec2 velocityRotation;     // launch direction, degrees, 0 to the right, 90 up
    Vec2 velocitySpeed;
    Vec2 velocityOffset;       // added to every launch velocity; written, never read
    Vec2 acceleration;         // magnitude
    Vec2 accelerationRotation; // direction, degrees
    RandomNumberSystem* random = nullptr; // not owned; taken at Initialize
    bool hasGravity = false;
    Vec2 drag;
    float intensity = 1.0f; // scales the spawn clock and launch speed; 0 or less stops spawning
    std::string effectorName; // read by effectors that need a name of their own (critters)
    std::string effector;     // a built-in effect added at Initialize
    std::vector<Effect> effects;
    uint64_t slotSearchSteps = 0; // words of the free-slot map that spawns have read, ever (tests bound it)

private:
    // Draws between the two bounds in either order; the lower bound when there is no generator.
    float Draw(float a, float b);
    float Draw(Vec2 range) { return Draw(range.x, range.y); }
    // To maxCount slots, new ones blank; a count too large to hold leaves none (logged).
    void ResizePool();
    void UpdateParticles(float dt);
    // The first free slot in pool order (dead, or never used), or the pool's size when none is.
    size_t TakeFreeSlot();
    // The first marked slot that is still free, or the pool's size.
    size_t FirstMarkedSlot();
    void MarkSlot(size_t index);
    void RebuildFreeSlots();
    void RefreshPosition();
    // The wind's layer, found by object name: looked up once an update, not for every particle.
    const WeatherNode* WindNode() const;

    // One bit a slot, set when it is free, so that a spawn finds the first free slot without walking the
    // live particles before it (a pool of a million stalled). Kept by every change the emitter makes and
    // rebuilt by each update's walk; a set bit is checked against the slot before it is used.
    std::vector<uint64_t> freeSlots;
    size_t firstFreeWord = 0; // no word before it has a bit set
    bool mayRereadFreeSlots = true; // a full map may still be read afresh before the next update
    mutable const WeatherNode* windNode = nullptr; // may be null; valid only while windNodeKnown
    mutable bool windNodeKnown = false;            // set by the first look-up inside UpdateParticles
    bool updatingParticles = false;
};
}
