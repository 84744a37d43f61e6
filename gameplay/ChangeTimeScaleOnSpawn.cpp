/*
 * On initialise, writes its time scale into the current scene through the scene system. Without a
 * scene system or a current scene, nothing changes. Clone yields an enabled copy under the type
 * name.
 */
#include "gameplay/ChangeTimeScaleOnSpawn.h"

#include <imgui.h>

#include "engine/EngineCore.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"

namespace R37
{
ChangeTimeScaleOnSpawn::ChangeTimeScaleOnSpawn() : BaseBehavior("ChangeTimeScaleOnSpawn") {}

ChangeTimeScaleOnSpawn::~ChangeTimeScaleOnSpawn() = default;

void ChangeTimeScaleOnSpawn::Read(Stream& stream)
{
    stream.Read("Time Scale", timeScale);
}

void ChangeTimeScaleOnSpawn::Write(Stream& stream)
{
    stream.Write("Time Scale", timeScale);
}

void ChangeTimeScaleOnSpawn::Initialize()
{
    SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>();
    if (scenes && scenes->current)
        scenes->current->timeScale = timeScale;
}

BaseComponent* ChangeTimeScaleOnSpawn::Clone() const
{
    ChangeTimeScaleOnSpawn* copy = new ChangeTimeScaleOnSpawn(*this);
    copy->name = "ChangeTimeScaleOnSpawn";
    copy->enabled = true;
    return copy;
}

void ChangeTimeScaleOnSpawn::DrawImGui()
{
    // The value is shown as text only; this inspector cannot edit the scale.
    ImGui::Text("Scale: %f", timeScale);
}
}
