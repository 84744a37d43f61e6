/*
 * Runs the weather layers. Read builds each WeatherNode from its own stream element. Initialize
 * makes the shared tint overlay and each layer's particle object as children of the owner. Update
 * advances every layer and sums their tints into the overlay sprite. Each WeatherNode::Update
 * ramps intensity at intensityRate until it reaches targetIntensity, and only then counts its
 * hold. When the hold ends it draws a step, which sets a new target and a new hold length. The
 * emitter and overlay pointers are found in Initialize, so an Update before it runs the layers
 * with no particles or tint.
 */
#include "engine/graphics/Weather.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/ObjectManager.h"
#include "engine/RandomNumberSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
namespace
{
const char* const kStateNames[4] = {"None", "Light", "Normal", "Heavy"};

// A state set from outside the four is read as the nearest one rather than off the arrays.
int Clamped(int state)
{
    return std::clamp(state, 0, 3);
}

// One generator output between the bounds in either order; the lower bound without a generator.
float Draw(float a, float b)
{
    // Ordering the bounds lets a range written high to low still draw; for example (5, 2) draws
    // between 2 and 5.
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    RandomNumberSystem* random = EngineCore::GetInstance().GetSystem<RandomNumberSystem>();
    return random ? random->RandomFloat(lo, hi) : lo;
}

// The GPU's handling of a NaN colour or alpha is undefined; a layer at intensity 0 gives -inf (times a 0
// channel: NaN), a negative intensity NaN.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
}

void WeatherNode::Read(Stream& stream)
{
    stream.Read("Name", name);
    stream.Read("Light Intensity", stateIntensity[Light]);
    stream.Read("Normal Intensity", stateIntensity[Normal]);
    stream.Read("Heavy Intensity", stateIntensity[Heavy]);
    stream.Read("Intensity", intensity);
    stream.Read("Intensity Rate", intensityRate);
    // Set after the reads so that a step down to None always targets 0.
    stateIntensity[None] = 0.0f;
    stream.Read("Is Running", isRunning);
    stream.Read("Tint", tint);
    stream.Read("Tint Change Scalar", tintChangeScalar);
    stream.Read("Tint Scalar", tintScalar);
    stream.Read("Alpha", alpha);
    // The keys read are, for example, "Light Duration Range" and "Light Change Range"; None has
    // ranges of its own, used while a layer sits at None.
    for (int s = None; s <= Heavy; ++s)
    {
        stream.Read(std::string(kStateNames[s]) + " Duration Range", durationRange[s]);
        stream.Read(std::string(kStateNames[s]) + " Change Range", changeRange[s]);
    }
    stream.Read("Has Particles", hasParticles);
    stream.Read("Particle Filename", particleFilename);
    stream.Read("Particle Offset", particleOffset);
}

void WeatherNode::Update(float dt)
{
    // Ramp towards the state's intensity.
    changing = true;
    // changing stays true only while a step short of the target is taken. For example, intensity
    // 0.2, target 0.5, rate 0.1 and dt 1 give 0.3, still changing, so the hold does not advance.
    // With rate 0 and a different target the layer never arrives and never holds.
    if (intensity < targetIntensity)
    {
        intensity += dt * intensityRate;
        if (intensity >= targetIntensity)
        {
            // Clamping to the target keeps a large dt from overshooting it and swinging back.
            intensity = targetIntensity;
            changing = false;
        }
    }
    else if (intensity > targetIntensity)
    {
        intensity -= dt * intensityRate;
        if (intensity <= targetIntensity)
        {
            intensity = targetIntensity;
            changing = false;
        }
    }
    else
    {
        changing = false;
    }

    // Hold, then decide: down, up (Heavy wraps to None) or stay, and how long the next hold lasts.
    if (!changing)
    {
        // The hold only counts once the target is reached. duration starts at 0, so the first
        // settled frame decides at once.
        if (duration > durationTimer)
        {
            durationTimer += dt;
        }
        else
        {
            durationTimer = 0.0f;
            state = Clamped(state);
            const float u = Draw(0.0f, 1.0f);
            const Vec2 change = changeRange[state];
            bool stepped = true;
            // For example, with changeRange (0.2, 0.3): u 0.1 steps down, u 0.4 steps up (below
            // 0.2 + 0.3), and u 0.7 stays. A step down from None stays at None but still counts as
            // a step.
            if (u < change.x)
                state = std::max(state - 1, static_cast<int>(None));
            else if (u < change.x + change.y)
                state = state == Heavy ? None : state + 1;
            else
                stepped = false;
            // A stay keeps the current target, so a target typed in the inspector lasts until the
            // next step.
            if (stepped)
                targetIntensity = stateIntensity[state];
            // The next hold is drawn from the new state's range, also when the state stayed.
            duration = Draw(durationRange[state].x, durationRange[state].y);
        }
    }

    // The emitter runs every frame, whether the layer is ramping or holding, and follows its
    // current intensity.
    if (hasParticles && emitter)
    {
        emitter->intensity = intensity;
        emitter->Update(dt);
    }
}

Weather::Weather() : BaseComponent("Weather") {}

Weather::Weather(const Weather& other)
    : BaseComponent(other), isRunning(other.isRunning), tintObject(other.tintObject), nodes(other.nodes)
{
    // Only state is reset; intensity, target, timers and the emitter pointer come over as they
    // were.
    for (WeatherNode& node : nodes)
        node.state = WeatherNode::None;
}

Weather::~Weather() = default;

void Weather::Read(Stream& stream)
{
    stream.Read("Is Running", isRunning);
    Stream list;
    // With no "Weather Nodes" key the layers stay as they were; a value that is not an array is
    // logged and adds none.
    if (!stream.Read("Weather Nodes", list))
        return;
    if (!list.Json()->is_array())
    {
        Stream::LogError("[Stream] Failed to read in variable \"Weather Nodes\".\n");
        return;
    }
    // Each element is read into a fresh node, so a layer never picks up another layer's values.
    for (Stream& element : list)
    {
        WeatherNode node;
        node.Read(element);
        nodes.push_back(node);
    }
}

Object* Weather::MakeChild(const std::string& archetypeName)
{
    Object* object = GetOwner();
    // The owner's owner must be an ObjectManager; any other owner, or none, gives null.
    auto* manager = object ? dynamic_cast<ObjectManager*>(object->owner) : nullptr;
    ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
    // Without a manager nothing would own the object.
    if (!manager || !factory)
        return nullptr;
    Object* made = factory->MakeObject(archetypeName, false, "NULL");
    if (!made)
        return nullptr;
    // The parent is linked both ways, then the manager takes the object and owns it from then on.
    made->parent = object;
    object->children.push_back(made);
    manager->AddObject(made);
    return made;
}

void Weather::Initialize()
{
    // Made before the particle objects; if it fails, tintObject stays null and Update skips the
    // overlay.
    tintObject = MakeChild("WeatherTint");
    for (WeatherNode& node : nodes)
    {
        // A layer without an archetype has no particle object to make.
        Object* particles = node.particleFilename.empty() ? nullptr : MakeChild(node.particleFilename);
        // A particle object is made for any named archetype even when hasParticles is false; only
        // binding the emitter depends on that flag. Emitters start at 0 so nothing shows before
        // the first ramp.
        if (node.hasParticles && particles)
        {
            node.emitter = particles->GetComponent<ParticleEmitter>();
            if (node.emitter)
                node.emitter->intensity = 0.0f;
        }
    }
}

void Weather::Update(float dt)
{
    // Looked up every frame; a tint object without a Transform places the emitters relative to the
    // origin.
    Sprite* overlay = tintObject ? tintObject->GetComponent<Sprite>() : nullptr;
    Transform* overlayTransform = tintObject ? tintObject->GetComponent<Transform>() : nullptr;
    const Vec2 overlayPosition = overlayTransform ? overlayTransform->GetWorldTranslation(false, false) : Vec2{};

    Color colour;
    float overlayAlpha = 0.0f;
    for (WeatherNode& node : nodes)
    {
        // A stopped layer is forced back every frame, so it ramps down to 0; a step drawn inside
        // its Update lasts at most until the next frame.
        if (!node.isRunning)
        {
            node.state = WeatherNode::None;
            node.targetIntensity = 0.0f;
        }
        node.Update(dt);
        // A bound emitter turns hasParticles back on, so unticking it in the inspector does not
        // stop the particles.
        if (node.emitter)
            node.hasParticles = true;
        if (node.hasParticles && node.emitter)
            node.emitter->position =
                Vec2{overlayPosition.x + node.particleOffset.x, overlayPosition.y + node.particleOffset.y};
        // Logarithmic: the tint shows only once tintScalar * intensity passes 1.
        if (node.alpha > 0.0f)
        {
            // For example, with tintScalar 2, intensity 0.5 gives log 1 = 0 and no tint, while
            // intensity 1 gives about 0.693 times tintChangeScalar. Below that point g is negative
            // and takes colour away; intensity 0 gives -inf, which Finite handles below.
            const float g = std::log(node.tintScalar * node.intensity) * node.tintChangeScalar;
            colour.r += g * node.tint.r;
            colour.g += g * node.tint.g;
            colour.b += g * node.tint.b;
            colour.a += g * node.tint.a;
            overlayAlpha += node.alpha * g;
        }
    }

    if (overlay)
    {
        // Cleaned only after summing, so a single non-finite layer zeroes the whole channel, not
        // just its own share.
        overlay->color = Color{Finite(colour.r), Finite(colour.g), Finite(colour.b), Finite(colour.a)};
        overlay->alpha = Finite(overlayAlpha);
    }
}

std::string Weather::GetStrongestNodeName() const
{
    const WeatherNode* strongest = nullptr;
    // The strict comparison keeps the first of equal layers; zero or negative intensities never
    // count.
    for (const WeatherNode& node : nodes)
        if (node.intensity > 0.0f && (!strongest || node.intensity > strongest->intensity))
            strongest = &node;
    return strongest ? strongest->name : std::string();
}

float Weather::GetMaxIntensity() const
{
    // Starting at 0 means that negative intensities report 0.
    float highest = 0.0f;
    for (const WeatherNode& node : nodes)
        highest = std::max(highest, node.intensity);
    return highest;
}

void Weather::DrawImGui()
{
    ImGui::Text("Weather Node Count: %d", static_cast<int>(nodes.size()));
    // Scoping by component id and then by index keeps widget IDs apart between weathers and
    // between layers with equal names.
    ImGui::PushID(std::to_string(id).c_str());
    ImGui::Checkbox("Is Running", &isRunning);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        WeatherNode& node = nodes[i];
        ImGui::PushID(static_cast<int>(i));
        // Shown as "Component": the name is only the node's hidden identifier.
        if (ImGui::TreeNode(("Component ##" + node.name).c_str()))
        {
            // Zero-filled so that a copy of at most 255 characters stays terminated; longer names
            // are cut once edited.
            char buffer[256] = {};
            std::strncpy(buffer, node.name.c_str(), sizeof buffer - 1);
            if (ImGui::InputText("Name", buffer, sizeof buffer))
                node.name = buffer;
            ImGui::Checkbox("Is Running", &node.isRunning);
            ImGui::InputFloat("Target Intensity", &node.targetIntensity, 0.0f, 0.0f, "%.3f");
            ImGui::InputFloat("Intensity", &node.intensity, 0.0f, 0.0f, "%.3f");
            ImGui::InputFloat("Intensity Rate", &node.intensityRate, 0.0f, 0.0f, "%.3f");
            ImGui::InputFloat("Light  Intensity", &node.stateIntensity[WeatherNode::Light], 0.0f, 0.0f, "%.3f");
            ImGui::InputFloat2("Light Duration Range", &node.durationRange[WeatherNode::Light].x, "%.3f");
            ImGui::InputFloat2("Light Change   Range", &node.changeRange[WeatherNode::Light].x, "%.3f");
            ImGui::InputFloat("Normal Intensity", &node.stateIntensity[WeatherNode::Normal], 0.0f, 0.0f, "%.3f");
            ImGui::InputFloat2("Normal Duration Range", &node.durationRange[WeatherNode::Normal].x, "%.3f");
            ImGui::InputFloat2("Normal Change   Range", &node.changeRange[WeatherNode::Normal].x, "%.3f");
            ImGui::InputFloat("Heavy  Intensity", &node.stateIntensity[WeatherNode::Heavy], 0.0f, 0.0f, "%.3f");
            ImGui::InputFloat2("Heavy Duration Range", &node.durationRange[WeatherNode::Heavy].x, "%.3f");
            ImGui::InputFloat2("Heavy Change   Range", &node.changeRange[WeatherNode::Heavy].x, "%.3f");
            ImGui::InputFloat4("Tint", &node.tint.r, "%.3f");
            ImGui::InputFloat("Alpha", &node.alpha, 0.0f, 0.0f, "%.3f");
            ImGui::Checkbox("Has Particles", &node.hasParticles);
            ImGui::InputFloat2("Particle Offset", &node.particleOffset.x, "%.3f");
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::PopID();
}
}
