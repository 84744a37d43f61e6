// The game's prototypes as the factory holds them after start-up: every one, in the registry's order,
// then the engine's; and the names data may not use.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BaseComponent.h"
#include "engine/EngineCore.h"
#include "engine/ObjectFactorySystem.h"
#include "gameplay/ComponentRegistry.h"
#include "tests/support/WindowTesting.h"

using namespace R37;

// The game's components are registered first and the factory is initialized after. The test then
// requires the factory's prototype names to match this exact list, game prototypes first and
// engine prototypes after.
TEST(ComponentRegistryTest, PrototypesInTableOrderThenTheEnginesAndNoBases)
{
    ObjectFactorySystem* factory = EngineCore::GetInstance().AddSystem<ObjectFactorySystem>();
    // Registration must happen before Initialize, because the engine's prototypes are appended
    // when the factory starts and the expected order depends on that.
    RegisterComponents();
    factory->Initialize();

    const std::vector<std::string> expected = {
        "DemoMovement", "DemoScale", "DemoCamera", "DemoAudio", "DemoCollision", "PlayerController",
        "CameraFollow", "EmoteSwap", "DestroySelfOnTime", "ChangeSceneOnKey", "ChangeTimeScaleOnSpawn",
        "PlayAudio", "Weather", "PlayerCheat", "ProximityEffect", "GroundType", "WeatherAudio",
        "SquirrelBehavior", "WormBehavior", "ControllerConnectionSwapSprite", "CritterSetup",
        "GoalInteractable", "ResourceInteractable", "CraftingInteractable", "GenericInteractable",
        "PlayerInteractor", "OnEventDelete", "OnEventSpawn", "OnEventAlterEnabled", "OnEventPlaySound",
        "OnEventPlayAnimation", "OnEventChangeTranslation", "OnEventChangeScene", "OnEventSwapSprite",
        "SplashScreen", "BaseButton", "ChangeMenuButton", "ExitGameButton", "ChangeSceneButton", "PauseMenu",
        "EventButton", "ToggleFullscreenButton", "ToggleAudioButton", "ToggleShaderMotionButton",
        "ToggleVibrationButton", "MenuEffects", "MenuSpawner", "ClearSaveButton", "AudioSlider",
        "AudioSliderKnob", "Popup", "ResourceInventoryUI", "ResourceInventoryUISlot", "GoalUI", "ItemFeedUI",
        "ItemFeedUIBar", "GoalGuide", "BarEffects",
        // The engine's, appended by the factory's start.
        "Transform", "Physics", "RectangleCollider", "CircleCollider", "Sprite", "SpriteAnimator",
        "ParticleEmitter", "UIText", "UISprite", "CommandAnimator", "AudioEmitter"};
    // This check makes sure the literal holds 69 names: 58 from the game and 11 from the engine.
    ASSERT_EQ(expected.size(), 69u);
    std::vector<std::string> names;
    for (const BaseComponent* prototype : factory->prototypes)
        names.push_back(prototype->name);
    EXPECT_EQ(names, expected);

    // Base types, tilemap components and case-changed names must all find no prototype, which
    // shows that the lookup matches names exactly.
    for (const char* absent : {"BaseBehavior", "Interactable", "CritterBehavior", "BaseButtonEffect",
                               "TilemapRenderer", "TilemapCollider", "playercontroller", "PLAYERCONTROLLER", ""})
        EXPECT_EQ(factory->FindPrototype(absent), nullptr) << absent;
    // This is a plain TEST with no fixture TearDown, so the engine singleton is reset by hand.
    Testing::ResetEngine();
}
