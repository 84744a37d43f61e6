/*
 * Builds a test scene from two factory archetypes, the player and a particle emitter, plus a
 * hand-made white block with a transform, sprite and rectangle collider. Update finds all three by
 * name every frame and installs a particle effect once. It also handles the keys that launch the
 * player, switch the block's trigger flag and restart the scene. Render prints the player's world
 * position and draws a line for its velocity.
 */
#include "editor/HobrinScene.h"

#include <cmath>
#include <cstdio>

#include "editor/TestSceneContent.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/Sprite.h"

namespace R37
{
namespace
{
// The speed above which ReviveUntilFast marks a particle dead.
constexpr float maxParticleSpeed = 10.0f;

// Keeps chosen particles alive under gravity until they are too fast.
void ReviveUntilFast(ParticleEmitter&, ParticleEmitter::Particle& particle, float)
{
    particle.dead = false;
    particle.life = 1.0f;
    particle.hasGravity = true;
    const float speed = std::sqrt(particle.velocity.x * particle.velocity.x + particle.velocity.y * particle.velocity.y);
    if (speed > maxParticleSpeed)
        particle.dead = true;
}
}

HobrinScene::HobrinScene() : BaseScene("HobrinScene") {}

HobrinScene::~HobrinScene() = default;

void HobrinScene::Initialize()
{
    EngineCore& engine = EngineCore::GetInstance();
    if (ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>())
    {
        // If the player archetype gives no object, the player is skipped and the rest of the scene
        // is still built.
        if (Object* player = factory->MakeObject(TestSceneContent::player))
        {
            if (Transform* transform = player->GetComponent<Transform>())
            {
                // Placed below the origin and tripled in size; its draw priority of −5 orders it
                // against the block's −10.
                transform->translation = Vec2{0.0f, -5.0f};
                transform->scale = Vec2{3.0f, 3.0f};
                transform->isDirty = true;
            }
            player->drawPriority = -5.0f;
            manager.AddObject(player);
        }
        manager.AddObject(factory->MakeObject(TestSceneContent::particles));
    }

    Object* block = new Object("Obj1");
    block->AddComponent(new Transform());
    Sprite* sprite = new Sprite();
    if (auto* meshes = engine.GetSystem<AssetLibrarySystem<const Mesh>>())
        sprite->mesh = meshes->GetAsset(TestSceneContent::mesh);
    sprite->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
    block->AddComponent(sprite);
    block->AddComponent(new RectangleCollider());
    block->drawPriority = -10.0f;
    manager.AddObject(block);
}

void HobrinScene::Update(float)
{
    EngineCore& engine = EngineCore::GetInstance();
    // Looked up by name every frame; a missing object turns off only the parts that use it.
    Object* player = manager.FindObject("Player");
    Object* block = manager.FindObject("Obj1");
    Object* particles = manager.FindObject("ParticleEmitter");

    ParticleEmitter* emitter = particles ? particles->GetComponent<ParticleEmitter>() : nullptr;
    // The empty-effects check installs the effect once; after a restart the new emitter gets it
    // again.
    if (emitter && emitter->effects.empty())
        emitter->ApplyEffectorOnTime(ReviveUntilFast, 0.5f, 1.0f, 1.0f, "r");

    InputSystem* input = engine.GetSystem<InputSystem>();
    if (!input)
        return;
    Physics* physics = player ? player->GetComponent<Physics>() : nullptr;
    // Triggered, so holding F launches only once; the velocity is replaced, not added to.
    if (physics && input->IsKeyTriggered('F'))
        physics->velocity = Vec2{20.0f, -20.0f};
    if (BaseCollider* collider = block ? block->GetComponent<BaseCollider>() : nullptr)
    {
        // Both keys are read as held, so with N and M down together M wins, since it is checked
        // second.
        if (input->IsKeyDown('N'))
            collider->isTrigger = true;
        if (input->IsKeyDown('M'))
            collider->isTrigger = false;
    }
    // While R is held, the archetypes are cleared and restart is set again on every frame until
    // the scene restarts.
    if (input->IsKeyDown('R'))
    {
        if (ObjectFactorySystem* factory = engine.GetSystem<ObjectFactorySystem>())
            factory->ClearArchetypes();
        restart = true;
    }
}

void HobrinScene::Render()
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    Object* player = manager.FindObject("Player");
    Transform* transform = player ? player->GetComponent<Transform>() : nullptr;
    if (!graphics || !transform)
        return;
    const Vec2 position = transform->GetWorldTranslation(false, false);
    // 96 bytes hold the label and two %f values; snprintf cuts off anything longer.
    char text[96];
    std::snprintf(text, sizeof(text), "Pos : %f, %f", position.x, position.y);
    graphics->d3d.SetTopology(TopologyTriangleList);
    graphics->d3d.DrawText(graphics->defaultFont, text, Vec2{100.0f, 200.0f}, Color{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f,
                           1.0f);

    Physics* physics = player->GetComponent<Physics>();
    if (!physics)
        return;
    graphics->d3d.objectConstants.tintColor = Color{0.0f, 1.0f, 0.0f, 1.0f};
    graphics->d3d.objectConstants.alpha = 1.0f;
    const Vec2 scale = transform->GetWorldScale();
    // The line starts half a width right and half a height down from the position: at (0, −5) with
    // scale (3, 3) that is (1.5, −6.5).
    const Vec2 from{position.x + scale.x * 0.5f, position.y - scale.y * 0.5f};
    // It ends one velocity further on: after the F launch's (20, −20), at (21.5, −26.5).
    graphics->DrawLine(from, Vec2{from.x + physics->velocity.x, from.y + physics->velocity.y});
}
}
