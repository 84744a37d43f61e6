/*
 * When a generic event named by its key arrives, clears the game save and asks the scene system to
 * change to the named scene. Read loads both fields.
 */
#include "gameplay/OnEventChangeScene.h"

#include "engine/EngineCore.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "gameplay/SaveSystem.h"

namespace R37
{
OnEventChangeScene::OnEventChangeScene() : BaseBehavior("OnEventChangeScene") {}

OnEventChangeScene::~OnEventChangeScene() = default;

void OnEventChangeScene::Read(Stream& stream)
{
    stream.Read("Key", key);
    stream.Read("Scene", scene);
}

void OnEventChangeScene::Initialize()
{
    AddListener(nullptr, &OnEventChangeScene::OnGenericEvent);
}

BaseComponent* OnEventChangeScene::Clone() const
{
    return new OnEventChangeScene(*this);
}

void OnEventChangeScene::OnGenericEvent(GenericEvent* event)
{
    if (event->name != key)
        return;
    // The clear also stops the save system from recording this very event, whichever handler runs first.
    EngineCore& engine = EngineCore::GetInstance();
    // The two systems are checked separately, so without a save system the scene still changes.
    if (SaveSystem* saves = engine.GetSystem<SaveSystem>())
        saves->ClearSave();
    if (SceneSystem* scenes = engine.GetSystem<SceneSystem>())
        scenes->ChangeScene(scene);
}
}
