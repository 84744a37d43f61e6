/*
 * Asks for a scene change once the delay armed by a use runs out.
 */
#include "ui/ChangeSceneButton.h"

#include "engine/EngineCore.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"

namespace R37
{
ChangeSceneButton::ChangeSceneButton() : BaseButtonEffect("ChangeSceneButton") {}

ChangeSceneButton::~ChangeSceneButton() = default;

void ChangeSceneButton::Read(Stream& stream)
{
    stream.Read("Scene Name", sceneName);
    stream.Read("Delay", delay);
}

void ChangeSceneButton::Write(Stream& stream)
{
    stream.Write("Scene Name", sceneName);
    stream.Write("Delay", delay);
}

void ChangeSceneButton::OnInteract()
{
    delayTimer = delay;
}

void ChangeSceneButton::Update(float dt)
{
    if (!CountDownButtonDelay(delayTimer, dt))
        return;
    // Without a scene system the change is dropped. The timer is already idle again, so the change
    // is not retried.
    if (SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>())
        scenes->ChangeScene(sceneName);
}
}
