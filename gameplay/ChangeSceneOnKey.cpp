/*
 * On each update, asks the alias system whether its alias fired and, if it did, asks the scene
 * system to change to the named scene. With either system missing, it does nothing.
 */
#include "gameplay/ChangeSceneOnKey.h"

#include "engine/AliasSystem.h"
#include "engine/EngineCore.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "gameplay/InspectorFields.h"

namespace R37
{
ChangeSceneOnKey::ChangeSceneOnKey() : BaseBehavior("ChangeSceneOnKey") {}

ChangeSceneOnKey::~ChangeSceneOnKey() = default;

void ChangeSceneOnKey::Read(Stream& stream)
{
    stream.Read("Alias", alias);
    stream.Read("Scene", scene);
}

void ChangeSceneOnKey::Write(Stream& stream)
{
    stream.Write("Alias", alias);
    stream.Write("Scene", scene);
}

void ChangeSceneOnKey::Update(float dt)
{
    (void)dt;
    EngineCore& engine = EngineCore::GetInstance();
    AliasSystem* aliases = engine.GetSystem<AliasSystem>();
    SceneSystem* scenes = engine.GetSystem<SceneSystem>();
    if (aliases && scenes && aliases->IsAliasTriggered(alias))
        scenes->ChangeScene(scene);
}

BaseComponent* ChangeSceneOnKey::Clone() const
{
    // The copy keeps the alias and scene but is renamed and enabled, even when the source was
    // disabled.
    ChangeSceneOnKey* copy = new ChangeSceneOnKey(*this);
    copy->name = "ChangeSceneOnKey";
    copy->enabled = true;
    return copy;
}

void ChangeSceneOnKey::DrawImGui()
{
    InspectorTextField("Key", alias);
    InspectorTextField("Scene", scene);
}
}
