// Interactables and the player's interactor: the live list, the choice of the nearest usable one, the
// interact action with its delay, pauses, and the marker shown over the chosen one.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ObjectFactorySystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/Interactable.h"
#include "gameplay/PlayerInteractor.h"
#include "tests/gameplay/PlayerFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;

namespace
{
// The smallest usable interactable. It counts its Interact calls, so a test can tell which one was
// used.
class Counter : public Interactable
{
public:
    Counter() : Interactable("Counter") {}
    BaseComponent* Clone() const override { return new Counter(*this); }
    void Interact() override { ++uses; }
    int uses = 0;
};

// A linear search of the shared list of live interactables.
bool IsLive(const Interactable* interactable)
{
    const auto& list = Interactable::LiveInteractables();
    return std::find(list.begin(), list.end(), interactable) != list.end();
}

class PlayerInteractorTest : public Testing::PlayerFixture
{
protected:
    // The Counter's distance is its reach. An optional parent is linked both ways. The returned
    // Counter is not live until the manager's next update initialises it.
    Counter* Thing(const std::string& name, Vec2 at, float distance = 1.0f, Object* parent = nullptr)
    {
        Object* object = new Object(name);
        Transform* transform = new Transform();
        transform->translation = at;
        object->AddComponent(transform);
        Counter* counter = new Counter();
        counter->distance = distance;
        object->AddComponent(counter);
        if (parent)
        {
            object->parent = parent;
            parent->children.push_back(object);
        }
        manager.AddObject(object);
        return counter;
    }

    // The player with its interactor; the marker archetype is made only where the test provides it.
    void MakePlayer(Vec2 at, float delay = 0.0f, const std::string& marker = "")
    {
        player = Place("Player", at);
        interactor = new PlayerInteractor();
        interactor->interactDelay = delay;
        interactor->signifierArchetype = marker;
        player->AddComponent(interactor);
    }

    // Every frame lasts 0.25 seconds unless the test says otherwise.
    void Frame(std::initializer_list<int> keys, float dt = 0.25f)
    {
        Hold(keys);
        manager.Update(dt);
    }

    Object* player = nullptr;
    PlayerInteractor* interactor = nullptr;
};

TEST_F(PlayerInteractorTest, ChoosesTheNearestUsableOneStrictlyWithinItsReach)
{
    Object* hidden = Place("Shed", Vec2{});
    hidden->enabled = false;
    // Far sits 0.9 away but has a reach of 2. AtReach sits exactly 1 away with a reach of 1.
    Counter* far = Thing("Far", {0.9f, 0}, 2.0f);
    Counter* tieFirst = Thing("TieFirst", {0, 0.5f});
    Counter* tieSecond = Thing("TieSecond", {0.5f, 0});
    Counter* atReach = Thing("AtReach", {0, -1.0f});
    Thing("InShed", {0.1f, 0}, 1.0f, hidden); // nearest of all, but its parent is disabled
    Counter* off = Thing("Off", {0.2f, 0});
    Counter* unusable = Thing("Unusable", {0.3f, 0});
    // Initialisation follows the order of adding, which decides ties. Off and Unusable are changed
    // only after they are live, so they stay listed but are never chosen.
    manager.Update(0.0f);
    off->enabled = false;
    unusable->interactable = false;

    EXPECT_EQ(PlayerInteractor::ChooseInteractable(Vec2{}), tieFirst) << "equal distance: the first initialised";
    tieFirst->interactable = false;
    EXPECT_EQ(PlayerInteractor::ChooseInteractable(Vec2{}), tieSecond);
    tieSecond->enabled = false;
    EXPECT_EQ(PlayerInteractor::ChooseInteractable(Vec2{}), far) << "the one at exactly its reach is never chosen";
    // From (0, -0.5), AtReach is 0.5 away and nearer than Far at about 1.03.
    EXPECT_EQ(PlayerInteractor::ChooseInteractable(Vec2{0, -0.5f}), atReach);
    // From (-5, 0), Far is 5.9 away, beyond its reach of 2.
    EXPECT_EQ(PlayerInteractor::ChooseInteractable(Vec2{-5, 0}), nullptr);
}

TEST_F(PlayerInteractorTest, TheListHoldsExactlyTheInitialisedUntilTheyAreDestroyed)
{
    Counter prototype;
    // A component that was never initialised is never listed.
    EXPECT_FALSE(IsLive(&prototype));
    Counter* a = Thing("A", {});
    Counter* b = Thing("B", {});
    Counter* c = Thing("C", {});
    EXPECT_FALSE(IsLive(a)) << "not before its Initialize";
    manager.Update(0.0f);
    std::unique_ptr<BaseComponent> copy(a->Clone());
    // A clone of a live interactable is not listed until it is initialised itself.
    EXPECT_FALSE(IsLive(static_cast<Interactable*>(copy.get())));

    b->GetOwner()->Destroy();
    EXPECT_TRUE(IsLive(b)) << "destruction is late";
    // The destroyed object leaves the list at this update, and the others keep their order.
    manager.Update(0.0f);
    const auto& list = Interactable::LiveInteractables();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);
}

TEST_F(PlayerInteractorTest, InteractUsesTheChosenOneThenWaitsOutTheDelay)
{
    MakePlayer(Vec2{}, 0.5f);
    Counter* near = Thing("Near", {0.5f, 0});
    Thing("Farther", {0.75f, 0});
    const float dt = 0.125f;
    // An empty frame first, so the E in the next frame is a new press.
    Frame({}, dt);
    Frame({'E'}, dt);
    EXPECT_EQ(near->uses, 1);
    EXPECT_EQ(interactor->delayTimer, 0.5f);

    // The timer falls by dt before the press is looked at: 0.375, then 0.25 at the ignored press.
    Frame({}, dt);
    Frame({'E'}, dt); // 0.25 left: nothing, and the delay does not start over
    EXPECT_EQ(near->uses, 1);
    EXPECT_EQ(interactor->delayTimer, 0.25f);
    Frame({}, dt);
    // The timer reaches 0 in this frame, so the press is used and the timer is set to 0.5 again.
    Frame({'E'}, dt); // the timer reaches 0 here: usable again
    EXPECT_EQ(near->uses, 2);
    Frame({'E'}, dt); // held, not pressed
    EXPECT_EQ(near->uses, 2);

    // Nothing in reach: a press does nothing and the timer keeps falling.
    player->GetComponent<Transform>()->translation = Vec2{10, 10};
    // Four frames take the timer from 0.375 to -0.125, and the press frame takes it to -0.25. It
    // is not clamped at zero, and a press with nothing in reach does not restart it.
    for (int i = 0; i < 4; ++i)
        Frame({}, dt);
    Frame({'E'}, dt);
    EXPECT_EQ(near->uses, 2);
    EXPECT_EQ(interactor->delayTimer, -0.25f);
}

TEST_F(PlayerInteractorTest, WithNoDelayTheNextFrameScansAsUsual)
{
    MakePlayer(Vec2{});
    Counter* near = Thing("Near", {0.5f, 0});
    // With a delay of 0, each new press is used. The empty frame between the two presses makes the
    // second E new.
    Frame({'E'});
    Frame({});
    Frame({'E'});
    EXPECT_EQ(near->uses, 2);
}

TEST_F(PlayerInteractorTest, WhilePausedNothingIsUsedAndTheDelayStands)
{
    MakePlayer(Vec2{}, 0.5f);
    Counter* near = Thing("Near", {0.5f, 0});
    Frame({'E'});
    ASSERT_EQ(near->uses, 1);
    // Paused for eight frames of 0.25, which would outlast the 0.5 delay if the timer ran.
    Send("Pause");
    for (int i = 0; i < 4; ++i)
    {
        Frame({});
        Frame({'E'});
    }
    EXPECT_EQ(near->uses, 1);
    EXPECT_EQ(interactor->delayTimer, 0.5f);
    Send("Unpause");
    Frame({});
    // The timer falls 0.5 to 0.25 to 0 over these two frames, so this press is used.
    Frame({'E'});
    EXPECT_EQ(near->uses, 2);
}

TEST_F(PlayerInteractorTest, TheMarkerSitsAboveTheChosenOnesSpriteAndHidesOtherwise)
{
    Testing::TempFolder folder;
    folder.Write("Data/Objects/Marker.json",
                 R"({"Object Name": "Marker", "Components": [{"Component Name": "Transform"}]})");
    // The factory reads archetypes relative to the working directory, so the temporary folder's
    // archetype is found.
    Testing::WorkingDirectory workingDirectory(folder.path);
    ObjectFactorySystem* factory = engine.AddSystem<ObjectFactorySystem>();
    factory->Initialize();

    // A 64 x 32 sheet cut into 4 x 1 frames: 16 x 32, so a frame is two units high.
    SpriteSource sheet("Sheet.png");
    // A 64 x 32 sheet in four columns gives 16 x 32 frames, two units high for one unit wide.
    sheet.texture = new Texture(0, 64, 32);
    Mesh mesh("Mesh4x1");
    mesh.columns = 4;
    mesh.rows = 1;

    MakePlayer(Vec2{3, 3}, 0.5f, "Marker");
    Counter* chest = Thing("Chest", {3, 4}, 2.0f);
    Transform* chestTransform = chest->GetOwner()->GetComponent<Transform>();
    chestTransform->scale = Vec2{2, 3};
    Sprite* sprite = new Sprite();
    sprite->spriteSource = &sheet;
    sprite->mesh = &mesh;
    sprite->positionOffset = Vec2{0.5f, 0.25f};
    chest->GetOwner()->AddComponent(sprite);
    Frame({});

    Object* marker = manager.FindObject("Marker");
    ASSERT_NE(marker, nullptr) << "made in the player's own object manager";
    EXPECT_EQ(interactor->signifier, marker);
    EXPECT_TRUE(marker->enabled);
    const Vec2 placed = marker->GetComponent<Transform>()->translation;
    EXPECT_FLOAT_EQ(placed.x, 3 + 0.5f * 2);
    // The marker sits at the sprite's top centre: the place plus the offset times the scale, plus
    // half the frame height times the scale. x is 3 + 0.5 * 2 = 4, and y is 4 + 0.75 + 3 = 7.75.
    EXPECT_FLOAT_EQ(placed.y, 4 + 0.25f * 3 + 0.5f * 2 * 3);

    Frame({'E'});
    EXPECT_TRUE(marker->enabled) << "shown through the frame of the interaction";
    // The 0.5 delay has 0.25 left here, and the marker is hidden.
    Frame({});
    EXPECT_FALSE(marker->enabled) << "hidden while the delay runs";
    // The timer reaches 0 and the marker shows again.
    Frame({});
    EXPECT_TRUE(marker->enabled);

    // Without a sheet the sprite counts as one unit high.
    sprite->spriteSource = nullptr;
    // y is 4 + 0.75 + 1.5, from a one-unit height times the scale of 3.
    Frame({});
    EXPECT_FLOAT_EQ(marker->GetComponent<Transform>()->translation.y, 4 + 0.25f * 3 + 0.5f * 3);

    // Thirty units away, beyond the chest's reach of 2.
    player->GetComponent<Transform>()->translation = Vec2{30, 30};
    Frame({});
    EXPECT_FALSE(marker->enabled) << "nothing in reach";

    // The marker belongs to the scene: it outlives the player.
    player->Destroy();
    Frame({});
    EXPECT_EQ(manager.FindObject("Marker"), marker);
    // The sheet and mesh are locals that go when the test ends, before TearDown removes the
    // chest's sprite.
    sprite->spriteSource = nullptr;
    sprite->mesh = nullptr;
}

TEST_F(PlayerInteractorTest, TheMarkerKeepsOffThePlayersHead)
{
    Testing::TempFolder folder;
    folder.Write("Data/Objects/Marker.json", R"({"Object Name": "Marker", "Components": [
        {"Component Name": "Transform", "Scale": [0.5, 0.5]}]})");
    Testing::WorkingDirectory workingDirectory(folder.path);
    engine.AddSystem<ObjectFactorySystem>()->Initialize();

    // The shipped shapes: a low prop a frame high, the player a square frame lifted 0.4, and a marker of
    // half a unit drawn 1.4 of its units above its place. Frames of 16 pixels.
    SpriteSource props("Props.png"), walker("Player.png"), arrow("Marker.png");
    // 64 x 16 in a 4 x 1 mesh, 64 x 64 in a 4 x 4 mesh, and 32 x 16 in a 2 x 1 mesh all give 16
    // pixel square frames.
    props.texture = new Texture(0, 64, 16);
    walker.texture = new Texture(0, 64, 64);
    arrow.texture = new Texture(0, 32, 16);
    Mesh row("Mesh4x1"), grid("Mesh4x4"), pair("Mesh2x1");
    row.columns = 4;
    row.rows = 1;
    grid.columns = 4;
    grid.rows = 4;
    pair.columns = 2;
    pair.rows = 1;
    auto sprite = [](const SpriteSource& sheet, const Mesh& mesh, Vec2 offset) {
        Sprite* made = new Sprite();
        made->spriteSource = &sheet;
        made->mesh = &mesh;
        made->positionOffset = offset;
        return made;
    };

    // The player starts far away, and the marker is only checked as made before its own sprite is
    // added.
    MakePlayer(Vec2{30, 30}, 0.0f, "Marker");
    player->AddComponent(sprite(walker, grid, {0, 0.4f}));
    Counter* sign = Thing("Sign", {10, 10});
    sign->GetOwner()->AddComponent(sprite(props, row, {}));
    // The bush's reach of 1.2 lets the player stand 1.15 north of it.
    Counter* bush = Thing("Bush", {20, 10}, 1.2f);
    bush->GetOwner()->AddComponent(sprite(props, row, {}));
    Frame({});
    Object* marker = interactor->signifier;
    ASSERT_NE(marker, nullptr);
    marker->AddComponent(sprite(arrow, pair, {0, 1.4f}));

    struct Case
    {
        const char* where;
        Vec2 player;
        bool above; // the player stands where the marker's own place would cover their head
    } cases[] = {
        {"just north of the sign", {10, 10.9f}, true},  {"on the sign's top", {10, 10.5f}, true},
        {"north and a little east", {10.4f, 10.7f}, true}, {"just north of the bush", {20, 11.15f}, true},
        {"south of the sign", {10, 9.1f}, false},       {"east of the sign", {10.9f, 10}, false},
    };
    for (const Case& c : cases)
    {
        player->GetComponent<Transform>()->translation = c.player;
        Frame({});
        ASSERT_TRUE(marker->enabled) << c.where;
        const float y = marker->GetComponent<Transform>()->translation.y;
        // The marker's centre is 1.4 times its 0.5 scale above its place, and its bottom is half
        // of 0.5 lower still. The head's top is the player's place plus the 0.4 lift plus half of
        // a one-unit frame. Over the sign the usual marker bottom is 10.5 + 0.7 - 0.25 = 10.95. A
        // player at 10.9 has a head top of 11.8, so the marker is lifted to y 11.35.
        const float markerBottom = y + 1.4f * 0.5f - 0.25f;
        const float headTop = c.player.y + 0.4f + 0.5f;
        if (c.above)
            EXPECT_NEAR(markerBottom, headTop, 1e-4f) << c.where << ": on top of the player's frame";
        else
            EXPECT_FLOAT_EQ(y, 10.5f) << c.where << ": over the thing as ever";
    }

    for (Object* object : {player, sign->GetOwner(), bush->GetOwner(), marker})
    {
        // The sheets and meshes go before the objects.
        object->GetComponent<Sprite>()->spriteSource = nullptr;
        object->GetComponent<Sprite>()->mesh = nullptr;
    }
}

TEST_F(PlayerInteractorTest, AMarkerThatCannotBeMadeIsReportedAndTheInteractorWorksWithoutIt)
{
    // The factory starts with no archetype files here, so the marker's name cannot be found.
    engine.AddSystem<ObjectFactorySystem>()->Initialize();
    Testing::LogCapture log(TraceWarning);
    MakePlayer(Vec2{}, 0.0f, "NoSuchMarker");
    Counter* near = Thing("Near", {0.5f, 0});
    Frame({'E'});
    // The failure is logged with the name, and the interactor goes on with no marker while the
    // press still uses the Counter.
    EXPECT_EQ(interactor->signifier, nullptr);
    EXPECT_EQ(near->uses, 1);
    EXPECT_NE(log.Text().find("NoSuchMarker"), std::string::npos);
}
}
