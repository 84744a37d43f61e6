#include "engine/graphics/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/PlatformSystem.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Weather.h"
#include "platform/Window.h"

namespace R37
{
namespace
{
// The emitter's own conversion, coarser than the transform's: launch directions and spins in existing
// content were tuned with it.
constexpr float kDegreesToRadians = 3.14f / 180.0f;
constexpr float kGravity = -9.8f;
constexpr unsigned int kLargestPool = 1u << 20; // each live particle is a draw call

constexpr size_t kSlotsPerWord = 64;

bool IsFree(const ParticleEmitter::Particle& particle)
{
    return particle.dead || particle.life == 0.0f;
}

size_t WordsFor(size_t slots)
{
    return (slots + kSlotsPerWord - 1) / kSlotsPerWord;
}

template <typename A>
const A* FindAsset(const std::string& assetName)
{
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<const A>>();
    return library ? library->GetAsset(assetName) : nullptr;
}

// The window's client size in pixels; without a window the size it is set to open with.
Vec2 WindowClientSize()
{
    PlatformSystem* platform = EngineCore::GetInstance().GetSystem<PlatformSystem>();
    if (!platform)
        return Vec2{};
    if (!platform->windowHandle)
        return Vec2{static_cast<float>(platform->settings.width), static_cast<float>(platform->settings.height)};
    int x = 0, y = 0, width = 0, height = 0;
    Platform::GetWindowClientRect(platform->windowHandle, x, y, width, height);
    return Vec2{static_cast<float>(width), static_cast<float>(height)};
}

// A minimised window has no size: positions stay finite.
float Divisor(float size)
{
    return size > 0.0f ? size : 1.0f;
}

// The wind's layer: the second node of the first Weather on "Player" among the emitter's objects.
const WeatherNode* FindWindNode(const ParticleEmitter& emitter)
{
    Object* object = emitter.GetOwner();
    auto* manager = object ? dynamic_cast<ObjectManager*>(object->owner) : nullptr;
    Object* player = manager ? manager->FindObject("Player") : nullptr;
    Weather* weather = player ? player->GetComponent<Weather>() : nullptr;
    if (!weather || weather->nodes.size() < 2)
        return nullptr;
    return &weather->nodes[1];
}
}

ParticleEmitter::ParticleEmitter() : BaseComponent("ParticleEmitter") {}

BaseComponent* ParticleEmitter::Clone() const
{
    // The copy counts and draws on its own: both are taken again at its Initialize.
    auto* copy = new ParticleEmitter(*this);
    copy->aliveCount = 0;
    copy->random = nullptr;
    return copy;
}

ParticleEmitter::~ParticleEmitter() = default;

void ParticleEmitter::Read(Stream& stream)
{
    stream.Read("Particle Max Count", maxCount);
    stream.Read("Looping", looping);
    stream.Read("Running", running);
    stream.Read("Run Time", runTime);
    stream.Read("Position", position);
    stream.Read("Spawn Area", spawnArea);
    stream.Read("Spawn Rate", spawnRate);
    stream.Read("Spawn Rate Offset", spawnRateOffset);
    stream.Read("Is Square", isSquare);
    std::string assetName;
    if (stream.Read("Sprite Source", assetName))
        spriteSource = assetName == "NULL" ? nullptr : FindAsset<SpriteSource>(assetName);
    if (stream.Read("Mesh", assetName))
        mesh = assetName == "NULL" ? nullptr : FindAsset<Mesh>(assetName);
    // A single colour gives an unvaried tint.
    if (stream.Read("Color", color))
        color2 = color;
    stream.Read("Color 2", color2);
    stream.Read("Alpha Range", alphaRange);
    stream.Read("Life Time", lifeTime);
    stream.Read("Per Spawn", perSpawn);
    stream.Read("Max Scale", maxScale);
    stream.Read("Min Scale", minScale);
    stream.Read("Rotation", rotation);
    stream.Read("Rotational Velocity", rotationalVelocity);
    stream.Read("Velocity (Rotation)", velocityRotation);
    stream.Read("Velocity (Speed)", velocitySpeed);
    stream.Read("Acceleration", acceleration);
    stream.Read("Acceleration (Rotation)", accelerationRotation);
    stream.Read("Has Gravity", hasGravity);
    stream.Read("Drag Coefficent", drag);
    stream.Read("Intensity", intensity);
    stream.Read("Effector Name", effectorName);
    stream.Read("Effector", effector);
}

void ParticleEmitter::Write(Stream& stream)
{
    stream.Write("Particle Max Count", maxCount);
    stream.Write("Looping", looping);
    stream.Write("Running", running);
    stream.Write("Run Time", runTime);
    stream.Write("Spawn Area", spawnArea);
    stream.Write("Spawn Rate", spawnRate);
    stream.Write("Spawn Rate Offset", spawnRateOffset);
    stream.Write("Is Square", isSquare);
    if (spriteSource)
        stream.Write("Sprite Source", spriteSource->name);
    else
        stream.WriteNull("Sprite Source");
    if (mesh)
        stream.Write("Mesh", mesh->name);
    else
        stream.WriteNull("Mesh");
    stream.Write("Color", color);
    stream.Write("Color 2", color2);
    stream.Write("Alpha Range", alphaRange);
    stream.Write("Life Time", lifeTime);
    stream.Write("Per Spawn", perSpawn);
    stream.Write("Max Scale", maxScale);
    stream.Write("Min Scale", minScale);
    stream.Write("Rotation", rotation);
    stream.Write("Rotational Velocity", rotationalVelocity);
    stream.Write("Velocity (Rotation)", velocityRotation);
    stream.Write("Velocity (Speed)", velocitySpeed);
    stream.Write("Velocity Offset", velocityOffset);
    stream.Write("Acceleration", acceleration);
    stream.Write("Acceleration (Rotation)", accelerationRotation);
    stream.Write("Has Gravity", hasGravity);
    stream.Write("Drag Coefficent", drag);
    stream.Write("Intensity", intensity);
}

void ParticleEmitter::Initialize()
{
    spawnTimer = 0.0f;
    random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    particles.clear();
    ResizePool();
    if (!effector.empty())
        AddEffect(effector);
}

float ParticleEmitter::Draw(float a, float b)
{
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    return random ? random->RandomFloat(lo, hi) : lo;
}

void ParticleEmitter::SpawnParticles(const std::string& spriteName)
{
    const float drawn = Draw(perSpawn);
    // Towards zero, saturating: a huge or NaN bound must not become undefined behaviour.
    const int32_t count = SaturateToInt(drawn);
    // No further than the free slots: a huge count in data would otherwise stall the frame for nothing.
    const int64_t room = static_cast<int64_t>(maxCount) - aliveCount;
    const int64_t spawns = std::min<int64_t>(count, room);
    for (int64_t i = 0; i < spawns; ++i)
        SpawnParticle(spriteName);
}

void ParticleEmitter::SpawnParticle(const std::string& spriteName)
{
    if (static_cast<int64_t>(aliveCount) >= static_cast<int64_t>(maxCount) || intensity <= 0.0f)
        return;

    // The draws in their fixed order: a seed replays every particle.
    Particle particle;
    particle.dead = false;
    particle.life = Draw(lifeTime);
    particle.scale.x = Draw(minScale.x, maxScale.x);
    particle.scale.y = Draw(minScale.y, maxScale.y);
    particle.position.x = Draw(position.x - spawnArea.x / 2.0f, position.x + spawnArea.x / 2.0f);
    particle.position.y = Draw(position.y - spawnArea.y / 2.0f, position.y + spawnArea.y / 2.0f);
    particle.rotation = Draw(rotation);
    particle.spin = Draw(rotationalVelocity);
    particle.color.r = Draw(color.r, color2.r);
    particle.color.g = Draw(color.g, color2.g);
    particle.color.b = Draw(color.b, color2.b);
    particle.color.a = Draw(color.a, color2.a);
    particle.alpha = Draw(alphaRange);
    const float launchAngle = Draw(velocityRotation) * kDegreesToRadians;
    const float speed = Draw(velocitySpeed);
    const float accelerationMagnitude = Draw(acceleration);
    const float accelerationAngle = Draw(accelerationRotation) * kDegreesToRadians;
    particle.drag = Draw(drag);

    const float launchSpeed = intensity * 0.5f * speed;
    particle.velocity = Vec2{velocityOffset.x + std::cos(launchAngle) * launchSpeed,
                             velocityOffset.y + std::sin(launchAngle) * launchSpeed};
    particle.acceleration = Vec2{std::cos(accelerationAngle) * accelerationMagnitude,
                                 std::sin(accelerationAngle) * accelerationMagnitude};
    particle.hasGravity = hasGravity;
    particle.sprite = spriteName == "empty" ? spriteSource : FindAsset<SpriteSource>(spriteName);
    if (isSquare)
        particle.scale.x = particle.scale.y;

    // Ten digits at most: 10^10 would not fit the mask.
    const size_t carried = std::min(effects.size(), maxEffects);
    int32_t digit = 1;
    for (size_t k = 0; k < carried; ++k)
    {
        if (effects[k].chance >= Draw(0.0f, 1.0f))
            particle.effects += digit;
        if (k + 1 < carried)
            digit *= 10;
    }

    if (particles.size() != maxCount)
        ResizePool();
    const size_t slot = TakeFreeSlot();
    // No free slot: the draws are spent all the same.
    if (slot == particles.size())
        return;
    particles[slot] = particle;
    MarkSlot(slot); // a life of 0 leaves it free
    ++aliveCount;
}

size_t ParticleEmitter::TakeFreeSlot()
{
    // A pool replaced from outside is read afresh.
    if (freeSlots.size() != WordsFor(particles.size()))
        RebuildFreeSlots();
    const size_t slot = FirstMarkedSlot();
    // A slot freed from outside is not marked: a map found full is read afresh from the pool, once between
    // two updates, so a full pool costs one more walk a frame, not one a spawn.
    if (slot < particles.size() || !mayRereadFreeSlots)
        return slot;
    mayRereadFreeSlots = false;
    RebuildFreeSlots();
    return FirstMarkedSlot();
}

size_t ParticleEmitter::FirstMarkedSlot()
{
    for (; firstFreeWord < freeSlots.size(); ++firstFreeWord)
    {
        ++slotSearchSteps;
        uint64_t& word = freeSlots[firstFreeWord];
        while (word != 0)
        {
            const size_t slot = firstFreeWord * kSlotsPerWord + static_cast<size_t>(__builtin_ctzll(word));
            if (slot < particles.size() && IsFree(particles[slot]))
                return slot;
            word &= word - 1; // revived from outside since it was marked
        }
    }
    return particles.size();
}

void ParticleEmitter::MarkSlot(size_t index)
{
    const uint64_t bit = uint64_t{1} << (index % kSlotsPerWord);
    uint64_t& word = freeSlots[index / kSlotsPerWord];
    if (IsFree(particles[index]))
    {
        word |= bit;
        firstFreeWord = std::min(firstFreeWord, index / kSlotsPerWord);
    }
    else
    {
        word &= ~bit;
    }
}

void ParticleEmitter::RebuildFreeSlots()
{
    freeSlots.assign(WordsFor(particles.size()), 0);
    for (size_t i = 0; i < particles.size(); ++i)
        if (IsFree(particles[i]))
            freeSlots[i / kSlotsPerWord] |= uint64_t{1} << (i % kSlotsPerWord);
    firstFreeWord = 0;
}

void ParticleEmitter::KillAll()
{
    for (Particle& particle : particles)
        particle.dead = true;
    aliveCount = 0;
    RebuildFreeSlots();
}

void ParticleEmitter::ResizePool()
{
    // A negative count in the data reads as four billion: no frame could draw that many, and the
    // allocation alone would stop the game.
    if (maxCount > kLargestPool)
    {
        Trace(2) << "[ParticleEmitter] No room for " << maxCount << " particles; the emitter holds none.\n";
        maxCount = 0;
    }
    particles.resize(maxCount);
    RebuildFreeSlots();
}

void ParticleEmitter::Update(float dt)
{
    if (running)
    {
        spawnTimer += dt * intensity;
        // Spawns due are taken one interval at a time, at most a pool's worth per update and none once
        // the pool is full: more could not be stored, and an interval below the timer's resolution
        // would otherwise never be used up. Time due to a full pool is dropped, keeping the phase.
        for (uint32_t spawned = 0; spawnTimer >= spawnRate; ++spawned)
        {
            if (spawned >= maxCount || static_cast<int64_t>(aliveCount) >= static_cast<int64_t>(maxCount))
            {
                const bool keepPhase = spawnRate > 0.0f && std::isfinite(spawnTimer);
                spawnTimer = keepPhase ? std::fmod(spawnTimer, spawnRate) : 0.0f;
                break;
            }
            const float interval = spawnRate + Draw(0.0f, spawnRateOffset);
            SpawnParticles("empty");
            // An interval of 0 or less could never be caught up with: one spawn per update, then.
            if (!(interval > 0.0f))
            {
                spawnTimer = 0.0f;
                break;
            }
            spawnTimer -= interval;
        }
        if (!looping)
        {
            runTimer += dt;
            if (runTimer >= runTime)
            {
                running = false;
                runTimer = 0.0f;
            }
        }
    }
    if (!running)
        spawnTimer = 0.0f;

    UpdateParticles(dt);
    RefreshPosition();
}

void ParticleEmitter::UpdateParticles(float dt)
{
    updatingParticles = true;
    windNodeKnown = false;
    // Also the free-slot map's rebuild: each slot is marked as the walk leaves it (an effector may spawn).
    if (freeSlots.size() != WordsFor(particles.size()))
        RebuildFreeSlots();
    mayRereadFreeSlots = true;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        Particle& particle = particles[i];
        if (particle.dead)
        {
            MarkSlot(i);
            continue;
        }
        particle.age += dt;
        if (particle.age >= particle.life)
            particle.dead = true; // it still completes this update

        const float gravity = particle.hasGravity ? kGravity : 0.0f;
        particle.velocity.x += (particle.acceleration.x - particle.drag * particle.velocity.x) * dt;
        particle.velocity.y += (gravity + particle.acceleration.y - particle.drag * particle.velocity.y) * dt;
        particle.position.x += particle.velocity.x * dt;
        particle.position.y += particle.velocity.y * dt;
        particle.rotation = std::fmod(particle.rotation + particle.spin * dt, 360.0f);

        int32_t mask = particle.effects;
        for (size_t k = 0; mask > 0 && k < effects.size(); ++k, mask /= 10)
        {
            const Effect& effect = effects[k];
            if (mask % 10 % 2 == 1 && effect.condition(*this, particle))
                effect.effector(*this, particle, dt);
        }

        // An effector may have revived it (or killed it): what counts is how the update leaves it.
        if (particle.dead && aliveCount > 0)
            --aliveCount;
        MarkSlot(i);
    }
    updatingParticles = false;
    windNodeKnown = false;
}

const WeatherNode* ParticleEmitter::WindNode() const
{
    // Objects are destroyed only between updates, so the node found stays valid for the whole pass.
    if (!updatingParticles)
        return FindWindNode(*this);
    if (!windNodeKnown)
    {
        windNode = FindWindNode(*this);
        windNodeKnown = true;
    }
    return windNode;
}

void ParticleEmitter::RefreshPosition()
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
        return;
    const Vec2 client = WindowClientSize();
    const Vec2 world = transform->GetWorldTranslation(false, false);
    position.x = transform->GetXAnchor() == XAnchorNone ? world.x : world.x / Divisor(client.x);
    position.y = transform->GetYAnchor() == YAnchorNone ? world.y : world.y / Divisor(client.y);
}

Vec2 ParticleEmitter::GetScreenPosition() const
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!graphics)
        return position;
    const Camera& camera = graphics->camera;
    const float pixelsPerUnit = camera.UnitScale() * camera.zoom;
    if (!(pixelsPerUnit != 0.0f))
        return position;
    const bool xOnScreen = transform && transform->GetXAnchor() != XAnchorNone;
    const bool yOnScreen = transform && transform->GetYAnchor() != YAnchorNone;
    return Vec2{xOnScreen ? position.x * camera.windowSize.x / pixelsPerUnit : position.x,
                yOnScreen ? position.y * camera.windowSize.y / pixelsPerUnit : position.y};
}

void ParticleEmitter::Render()
{
    if (!mesh)
    {
        Object* object = GetOwner();
        Trace(2) << "Object \"" << (object ? object->name : std::string()) << "\"'s ParticleEmitter is missing a Mesh.\n";
        return;
    }
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics || !mesh->buffer)
        return;
    D3DInterface& d3d = graphics->d3d;
    d3d.objectConstants.texOffset = Vec2{};
    for (const Particle& particle : particles)
    {
        // Blank slots are dead too: only live particles cost a draw.
        if (particle.dead)
            continue;
        d3d.objectConstants.tintColor = particle.color;
        d3d.objectConstants.alpha = particle.alpha;
        if (particle.sprite)
        {
            d3d.BindPixelShader(d3d.texturedPS);
            if (particle.sprite->texture)
                particle.sprite->texture->Bind();
        }
        else
        {
            d3d.BindPixelShader(d3d.plainPS);
        }
        // Scaled, then turned counter-clockwise, then moved; stored rows for q = M * (x, y, 0, 1).
        const float angle = particle.rotation * kDegreesToRadians;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix4& transform = d3d.objectConstants.transform;
        transform = Matrix4{};
        transform.m[0][0] = c * particle.scale.x;
        transform.m[0][1] = -s * particle.scale.y;
        transform.m[0][3] = particle.position.x;
        transform.m[1][0] = s * particle.scale.x;
        transform.m[1][1] = c * particle.scale.y;
        transform.m[1][3] = particle.position.y;
        // Queued: the back end sends an emitter's run of particles as one draw.
        d3d.DrawWithConstants(*mesh->buffer, mesh->topology);
    }
}

void ParticleEmitter::Exit()
{
    particles.clear();
    freeSlots.clear();
    firstFreeWord = 0;
    aliveCount = 0;
}

void ParticleEmitter::AddEffector(const Effector& effectorFunction, const Condition& condition, float chance,
                                  const std::string& effectName)
{
    if (!effectorFunction || !condition)
        return;
    if (effects.size() >= maxEffects)
    {
        Trace(2) << "[ParticleEmitter] Effect \"" << effectName << "\" not added: an emitter carries at most "
                 << maxEffects << " effects.\n";
        return;
    }
    effects.push_back(Effect{effectName, condition, chance, effectorFunction});
}

void ParticleEmitter::ApplyEffectorOnTime(const Effector& effectorFunction, float start, float end, float chance,
                                          const std::string& effectName)
{
    if (!effectorFunction)
        return;
    auto onTime = [start, end](const ParticleEmitter&, const Particle& particle) {
        return particle.life * start <= particle.age && particle.age <= particle.life * end;
    };
    AddEffector(effectorFunction, onTime, chance, effectName);
}

void ParticleEmitter::AddEffect(const std::string& effectName)
{
    if (effectName == "WindEffect")
        AddEffector(&ParticleEmitter::WindEffector, &ParticleEmitter::WindCondition, 1.0f, "wind");
}

bool ParticleEmitter::WindCondition(const ParticleEmitter& emitter, const Particle&)
{
    const WeatherNode* wind = emitter.WindNode();
    return wind && wind->intensity != 0.0f;
}

void ParticleEmitter::WindEffector(ParticleEmitter& emitter, Particle& particle, float)
{
    const WeatherNode* wind = emitter.WindNode();
    if (!wind || !wind->emitter)
        return;
    const ParticleEmitter& source = *wind->emitter;
    // Only the horizontal push: rain keeps falling as it did.
    particle.acceleration.x =
        std::cos(source.velocityRotation.x * kDegreesToRadians) * wind->intensity * source.acceleration.x;
    particle.drag = source.drag.x;
}

void ParticleEmitter::DrawImGui()
{
    ImGui::Text("Particle Count: %d", aliveCount);
    if (spriteSource)
        ImGui::Text("Sprite Source: %s", spriteSource->name.c_str());
    else
        ImGui::Text("Sprite Source: NULL");
    if (mesh)
        ImGui::Text("Mesh: %s", mesh->name.c_str());
    int count = static_cast<int>(std::min<unsigned int>(maxCount, 0x7FFFFFFF));
    if (ImGui::InputInt("Particle Max Count", &count))
        maxCount = static_cast<unsigned int>(std::max(count, 0));
    ImGui::Checkbox("Is Looping", &looping);
    ImGui::Checkbox("Is Running", &running);
    ImGui::InputFloat("Run Time", &runTime, 0.0f, 0.0f, "%.3f");
    ImGui::InputFloat2("Spawn Area", &spawnArea.x, "%.3f");
    ImGui::InputFloat("Spawn Rate", &spawnRate, 0.0f, 0.0f, "%.3f");
    ImGui::InputFloat("Spawn Rate Offset", &spawnRateOffset, 0.0f, 0.0f, "%.3f");
    ImGui::Checkbox("Is Square", &isSquare);
    ImGui::Checkbox("Gravity", &hasGravity);
    ImGui::InputFloat4("Color 1", &color.r, "%.3f");
    ImGui::InputFloat4("Color 2", &color2.r, "%.3f");
    ImGui::InputFloat2("Alpha Range", &alphaRange.x, "%.3f");
    ImGui::InputFloat2("Life Time", &lifeTime.x, "%.3f");
    ImGui::InputFloat2("Per Spawn", &perSpawn.x, "%.3f");
    ImGui::InputFloat2("Min Scale", &minScale.x, "%.3f");
    ImGui::InputFloat2("Max Scale", &maxScale.x, "%.3f");
    ImGui::InputFloat2("Rotation", &rotation.x, "%.3f");
    ImGui::InputFloat2("Rotatlional Velocity", &rotationalVelocity.x, "%.3f");
    ImGui::InputFloat2("Velocity (Rotation)", &velocityRotation.x, "%.3f");
    ImGui::InputFloat2("Velocity (Speed)", &velocitySpeed.x, "%.3f");
    ImGui::InputFloat2("Acceleration", &acceleration.x, "%.3f");
    ImGui::InputFloat2("Acceleration (Rotation)", &accelerationRotation.x, "%.3f");
    ImGui::InputFloat2("Drag Coefficient", &drag.x, "%.3f");
    ImGui::InputFloat("Intensity", &intensity, 0.0f, 0.0f, "%.3f");
}
}
