/*
 * Builds one instance of each game component and hands it to the object factory as a prototype.
 * Without an ObjectFactorySystem, it returns having registered nothing.
 */
#include "gameplay/ComponentRegistry.h"

#include "engine/EngineCore.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/graphics/Weather.h"
#include "gameplay/CameraFollow.h"
#include "gameplay/ChangeSceneOnKey.h"
#include "gameplay/ChangeTimeScaleOnSpawn.h"
#include "gameplay/DestroySelfOnTime.h"
#include "gameplay/EmoteSwap.h"
#include "gameplay/OnEventAlterEnabled.h"
#include "gameplay/OnEventChangeScene.h"
#include "gameplay/OnEventChangeTranslation.h"
#include "gameplay/OnEventDelete.h"
#include "gameplay/OnEventPlayAnimation.h"
#include "gameplay/OnEventPlaySound.h"
#include "gameplay/OnEventSpawn.h"
#include "gameplay/OnEventSwapSprite.h"
#include "gameplay/PlayerCheat.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerInteractor.h"

namespace R37
{
void RegisterComponents()
{
    // Must run after the factory system is added to the engine; otherwise GetSystem finds nothing
    // and every prototype below is skipped.
    ObjectFactorySystem* factory = EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
    if (!factory)
        return;
    // The game's components are appended here, in registration order, as they are written.
    factory->AddPrototype(new PlayerController);
    factory->AddPrototype(new CameraFollow);
    factory->AddPrototype(new EmoteSwap);
    factory->AddPrototype(new DestroySelfOnTime);
    factory->AddPrototype(new ChangeSceneOnKey);
    factory->AddPrototype(new ChangeTimeScaleOnSpawn);
    // Weather comes from the engine's graphics code but is registered here among the game's
    // components.
    factory->AddPrototype(new Weather);
    factory->AddPrototype(new PlayerCheat);
    factory->AddPrototype(new PlayerInteractor);
    factory->AddPrototype(new OnEventDelete);
    factory->AddPrototype(new OnEventSpawn);
    factory->AddPrototype(new OnEventAlterEnabled);
    factory->AddPrototype(new OnEventPlaySound);
    factory->AddPrototype(new OnEventPlayAnimation);
    factory->AddPrototype(new OnEventChangeTranslation);
    factory->AddPrototype(new OnEventChangeScene);
    factory->AddPrototype(new OnEventSwapSprite);
}
}
