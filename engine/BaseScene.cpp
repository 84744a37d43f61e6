#include "engine/BaseScene.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
namespace
{
// Objects in list order, components in order, enabled or not.
AudioEmitter* FindFirstEmitter(const ObjectManager& manager)
{
    for (Object* object : manager.objects)
        if (AudioEmitter* emitter = object->GetComponent<AudioEmitter>())
            return emitter;
    return nullptr;
}
}

BaseScene::BaseScene(const std::string& sceneName) : EngineBaseClass(sceneName)
{
    manager.owner = this;
}

BaseScene::~BaseScene() = default;

void BaseScene::Write(Stream& stream)
{
    manager.Write(stream);
}

void BaseScene::InitializeStep()
{
    restart = false;
    loadStopped = false;
    timeScale = 1.0f;
    if (GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>())
    {
        Camera& camera = graphics->camera;
        camera.position = Vec2{0.0f, 0.0f};
        camera.rotation = 0.0f;
        camera.zoom = 1.0f;
        camera.UpdateMatrix();
    }
    Initialize();
    manager.Initialize();
}

void BaseScene::UpdateStep(float dt)
{
    float scaled = dt * timeScale;
    Update(scaled);
    if (manager.enabled)
        manager.Update(scaled);
    // A stop request cut the start of the objects short: the game ends after this frame without them.
    if (manager.startStopped)
        return;

    accumulator += scaled;
    while (accumulator >= fixedStep)
    {
        FixedUpdate(fixedStep);
        if (manager.enabled)
        {
            // By index: a fixed step may add objects (they go to the pending list, not this one).
            for (size_t i = 0; i < manager.objects.size(); ++i)
            {
                Object* object = manager.objects[i];
                if (!object->IsEnabled())
                    continue;
                for (size_t c = 0; c < object->components.size(); ++c)
                    if (object->components[c]->enabled)
                        object->components[c]->FixedUpdate(fixedStep);
            }
        }
        accumulator -= fixedStep;
    }
}

void BaseScene::RenderStep()
{
    Render();
    if (manager.enabled)
        manager.Render();
}

void BaseScene::ExitStep()
{
    // The cue plays before any object goes; its voice outlives the emitter's unregistration.
    if (AudioEmitter* emitter = FindFirstEmitter(manager))
        emitter->Play("SwitchScene");
    Exit();
    manager.Exit();
}

void BaseScene::DrawImGui()
{
    if (ImGui::Button("Restart"))
        restart = true;
    ImGui::InputFloat("Timescale", &timeScale, 0.1f, 0.5f, "%.3f");
    if (ImGui::CollapsingHeader("ObjectManager"))
    {
        ImGui::Indent();
        std::string label = "Enabled###" + std::to_string(manager.id);
        ImGui::Checkbox(label.c_str(), &manager.enabled);
        manager.DrawImGui();
        ImGui::Unindent();
    }
}
}
