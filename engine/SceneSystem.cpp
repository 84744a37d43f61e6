#include "engine/SceneSystem.h"

#include <imgui.h>

#include "engine/DeserializedScene.h"
#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"

namespace R37
{
SceneSystem::SceneSystem() : BaseSystem("SceneSystem") {}

SceneSystem::~SceneSystem()
{
    Exit(); // nothing left after the engine's own Exit; a system deleted without it still frees its scenes
}

void SceneSystem::Read(Stream& stream)
{
    std::string startingScene = "NULL";
    stream.Read("Starting Scene", startingScene);
    if (startingScene != "NULL")
        ChangeScene(startingScene);
}

void SceneSystem::Initialize()
{
    if (pending)
        return;
    // Nothing to play: the program ends after start-up, and says why where it is always seen.
    Trace(3) << "[SceneSystem] No starting scene (\"Starting Scene\" is not set); nothing to play.\n";
    EngineCore& engine = EngineCore::GetInstance();
    engine.enabled = false;
    engine.exitStatus = 1;
}

DeserializedScene* SceneSystem::ChangeScene(const std::string& sceneName)
{
    DeserializedScene* scene = new DeserializedScene(sceneName);
    SetPending(scene);
    return scene;
}

void SceneSystem::SetPending(BaseScene* scene)
{
    if (pending && pending != current)
        delete pending;
    scene->owner = this;
    pending = scene;
}

void SceneSystem::PerformSwitch()
{
    GenericEvent unpause("Unpause", this);
    if (EventSystem* events = EngineCore::GetInstance().GetSystem<EventSystem>())
        events->Send(&unpause);

    // Handlers and exiting objects may request another scene: `pending` is read afresh after each step.
    if (current)
    {
        current->ExitStep();
        if (!current->restart)
        {
            current->Unload();
            delete current;
            current = pending;
            current->Load();
        }
    }
    else
    {
        current = pending;
        current->Load();
    }
    current->InitializeStep();
}

void SceneSystem::Update(float dt)
{
    if (!pending)
    {
        EngineCore::GetInstance().enabled = false;
        return;
    }
    if (pending != current || current->restart)
        PerformSwitch();
    if (current->CutShort())
    {
        EndCutShort();
        return;
    }
    if (!current->enabled)
        return;
    current->UpdateStep(dt);
    if (current->CutShort())
        EndCutShort();
    else
        sceneCompleted = true;
}

void SceneSystem::EndCutShort()
{
    EngineCore& engine = EngineCore::GetInstance();
    if (engine.enabled)
        Trace(2) << "[SceneSystem] A stop request came before scene \"" << current->name
                 << "\" finished loading; it is not played.\n";
    engine.enabled = false;
}

void SceneSystem::Render()
{
    // A restart requested during this frame's update skips this frame's drawing, and a scene whose load
    // was cut short is never drawn.
    if (!current || !current->enabled || current->restart || current->CutShort())
        return;
    current->RenderStep();
}

void SceneSystem::Exit()
{
    if (current)
    {
        current->ExitStep();
        current->Unload();
    }
    if (pending != current)
        delete pending;
    delete current;
    current = nullptr;
    pending = nullptr;
}

void SceneSystem::DrawImGui()
{
    if (!current || !ImGui::CollapsingHeader("Scene"))
        return;
    ImGui::Indent();
    std::string label = "Enabled###" + std::to_string(current->id);
    ImGui::Checkbox(label.c_str(), &current->enabled);
    current->DrawImGui();
    ImGui::Unindent();
}
}
