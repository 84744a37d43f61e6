// The Meadow's goal chain as shipped: the elder's two requests, the guide arrow and the sign, built from
// the game's own archetypes, played through, and restored from the event memory of a loaded game.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ObjectFactorySystem.h"
#include "gameplay/ComponentRegistry.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"
#include "gameplay/GenericInteractable.h"
#include "gameplay/GoalGuide.h"
#include "gameplay/GoalInteractable.h"
#include "gameplay/PlayerInteractor.h"
#include "tests/gameplay/GoalWorld.h"
#include "tests/support/LogCapture.h"

using namespace R37;

namespace
{
// These serve both as the event keys a save remembers and as the goal keys the elder's stations
// publish.
const char* const kTimber = "ElderTimberDelivered";
const char* const kBerries = "ElderBerriesDelivered";
const char* const kThanks = "ElderThanks";

class MeadowGoalsTest : public R37::Testing::GoalWorld
{
protected:
    void SetUp() override
    {
        GoalWorld::SetUp();
        RegisterComponents();
        // The shipped archetype files under R37_SOURCE_DIR are copied into the test folder. This
        // way the factory reads the game's own data from Data/Objects.
        const std::filesystem::path shipped = std::filesystem::path(R37_SOURCE_DIR) / "game/Data/Objects";
        for (const char* name : {"Elder", "ElderBerryGoal", "GoalGuideArrow", "Sign", "SignMessage"})
            folder.Write(std::string("Data/Objects/") + name + ".json",
                         R37::Testing::ReadFile((shipped / (std::string(name) + ".json")).string()));
    }

    // The scene as the map builds it: both of the elder's stations on one spot, the player beside it.
    void BuildScene()
    {
        // No sound engine here: the emitters' complaints about it are not what is tested.
        R37::Testing::LogCapture quiet(TraceError);
        // Each archetype is made by name and added to the manager; a null object ends the test at
        // once.
        for (const char* name : {"Elder", "ElderBerryGoal", "GoalGuideArrow", "Sign", "SignMessage"})
        {
            Object* object = factory->MakeObject(name);
            ASSERT_NE(object, nullptr) << name;
            // The sign stands by the road, out of the elder's reach.
            if (std::string(name) == "Sign")
                object->GetComponent<Transform>()->translation = Vec2{-12, -8};
            Manager().AddObject(object);
        }
        Place("Player", {}, {3, 0});
        // The first frame starts the objects and lets the main goal publish, and the second lets
        // the guide act on it.
        Frame(0.0f);
        Frame(0.0f);
        elder = Manager().FindObject("Elder");
        berryGoal = Manager().FindObject("ElderBerryGoal");
        arrow = Manager().FindObject("GoalGuideArrow");
        ASSERT_TRUE(elder && berryGoal && arrow);
        timberStation = elder->GetComponent<GoalInteractable>();
        berryStation = berryGoal->GetComponent<GoalInteractable>();
    }

    void TearDown() override
    {
        R37::Testing::LogCapture quiet(TraceError);
        GoalWorld::TearDown();
    }

    // Every object is destroyed and a frame runs, so the next table case builds the scene anew
    // under the same names.
    void TearDownScene()
    {
        R37::Testing::LogCapture quiet(TraceError);
        for (Object* object : Manager().objects)
            object->Destroy();
        Frame(0.0f);
    }

    // What the player's interactor would use, standing on the elder's spot.
    Interactable* Offered() { return PlayerInteractor::ChooseInteractable({0, 0}); }

    Object* elder = nullptr;
    Object* berryGoal = nullptr;
    Object* arrow = nullptr;
    GoalInteractable* timberStation = nullptr;
    GoalInteractable* berryStation = nullptr;
};
}

TEST_F(MeadowGoalsTest, TheElderAsksForTimberThenBerries)
{
    BuildScene();
    EXPECT_EQ(goals->currentGoal.key, kTimber);
    EXPECT_EQ(goals->currentGoal.target, elder);
    EXPECT_EQ(Offered(), timberStation);
    EXPECT_FALSE(arrow->GetComponent<Sprite>()->enabled); // nothing gathered yet

    Hold("WOOD", 3);
    Hold("STONE", 2);
    // Holding the three wood and two stone shows the arrow on the next frame.
    Frame(0.0f);
    EXPECT_TRUE(arrow->GetComponent<Sprite>()->enabled);
    // The delivery goes through whatever the interactor offers. The two frames let the berry
    // station take over as the main goal.
    Offered()->Interact();
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_EQ(goals->currentGoal.key, kBerries);
    EXPECT_EQ(goals->currentGoal.target, berryGoal);
    EXPECT_EQ(Offered(), berryStation);
    // No berries are held yet, so the arrow hides again.
    EXPECT_FALSE(arrow->GetComponent<Sprite>()->enabled);

    // All four berries are taken: the count is 0 afterwards and no station is offered any more.
    Hold("BERRY", 4);
    Offered()->Interact();
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_EQ(inventory->GetItemCount("BERRY"), 0);
    EXPECT_EQ(Offered(), nullptr);
    // The panel is left with the elder's "all done": every item ticked off, his face beside it.
    EXPECT_EQ(goals->currentGoal.key, kThanks);
    ASSERT_NE(goals->currentGoal.target, nullptr);
    // The thanks goal's target is a child of the berry station's object. It carries three sub
    // goals all needing 0, and a hidden sprite sharing the elder's sheet.
    EXPECT_EQ(goals->currentGoal.target->parent, berryGoal);
    ASSERT_EQ(goals->currentGoal.subGoals.size(), 3u);
    for (const SubGoal& subGoal : goals->currentGoal.subGoals)
        EXPECT_EQ(subGoal.itemsNeeded, 0) << subGoal.itemName;
    Sprite* portrait = goals->currentGoal.target->GetComponent<Sprite>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->spriteSource, elder->GetComponent<Sprite>()->spriteSource);
    EXPECT_FALSE(portrait->enabled) << "a face for the panel, not a second elder in the world";
    // With the chain done, the guide itself is disabled, not only its sprite.
    EXPECT_FALSE(arrow->GetComponent<GoalGuide>()->enabled);
    EXPECT_FALSE(arrow->GetComponent<Sprite>()->enabled);
}

TEST_F(MeadowGoalsTest, ALoadedGameResumesTheChainWhereItStood)
{
    struct Case
    {
        std::vector<std::string> remembered;
        const char* goalKey;
        bool timberOpen;
        bool berriesOpen;
        bool guideOn;
    };
    // Zero, one or both remembered keys decide which goal is current, which station is enabled and
    // whether the guide runs.
    const Case cases[] = {
        {{}, kTimber, true, false, true},
        {{kTimber}, kBerries, false, true, true},
        {{kTimber, kBerries}, kThanks, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.remembered.size());
        // Clearing the goal left by the previous case means each case's key comes only from its
        // own scene.
        goals->SetGoal(Goal{});
        // The keys are loaded before BuildScene, so the scene starts with them already remembered.
        LoadGameRemembering(c.remembered);
        BuildScene();
        EXPECT_EQ(goals->currentGoal.key, c.goalKey);
        EXPECT_EQ(timberStation->enabled, c.timberOpen);
        EXPECT_EQ(berryStation->enabled, c.berriesOpen);
        // The offered station follows whichever one is enabled, or none once both are done.
        EXPECT_EQ(Offered(), c.timberOpen ? timberStation : c.berriesOpen ? berryStation : nullptr);
        EXPECT_EQ(arrow->GetComponent<GoalGuide>()->enabled, c.guideOn);
        TearDownScene();
    }
}

TEST_F(MeadowGoalsTest, TheSignShowsItsMessageForAWhile)
{
    BuildScene();
    Object* sign = Manager().FindObject("Sign");
    UIText* message = Manager().FindObject("SignMessage")->GetComponent<UIText>();
    UISprite* plank = Manager().FindObject("SignMessage")->GetComponent<UISprite>();
    ASSERT_TRUE(sign && message && plank);
    EXPECT_FALSE(message->enabled);
    EXPECT_FALSE(plank->enabled);

    sign->GetComponent<GenericInteractable>()->Interact();
    Frame(0.0f);
    EXPECT_TRUE(message->enabled);
    EXPECT_TRUE(plank->enabled) << "the words lie on a plank";
    // After 4 seconds the message still shows. After 1.5 more, 5.5 in all, the message and its
    // plank are hidden, so the display time is above 4 and at most 5.5 seconds.
    Frame(4.0f);
    EXPECT_TRUE(message->enabled);
    Frame(1.5f);
    EXPECT_FALSE(message->enabled);
    EXPECT_FALSE(plank->enabled);
    EXPECT_TRUE(sign->GetComponent<GenericInteractable>()->interactable); // read as often as wanted
}
