// Command animations: the file's timeline (sorting, includes, bad types, bad files) and the animator's
// effect on a Transform and a Sprite over a fixed sequence of frame times.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/CommandAnimator.h"
#include "engine/graphics/Sprite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
using Library = AssetLibrarySystem<const CommandAnimationAsset>;

// Each test gets its own asset library, registered with the engine singleton in SetUp. TearDown
// exits and deletes the test's objects first, then erases the library from the engine's system
// list before deleting it, so the engine is left holding no pointer to it.
class CommandAnimationTest : public testing::Test
{
protected:
    void SetUp() override { library = EngineCore::GetInstance().AddSystem(new Library()); }
    void TearDown() override
    {
        for (Object* object : objects)
        {
            object->Exit();
            delete object;
        }
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), library), systems.end());
        delete library;
    }

    // Writes the JSON under Data/Animations in the temporary working directory, then asks the
    // library for the asset by that name.
    const CommandAnimationAsset* Load(const std::string& name, const std::string& json)
    {
        folder.Write("Data/Animations/" + name + ".json", json);
        return library->GetAsset(name);
    }
    // An object at a place, with a Sprite, playing the commands (the inside of the "Commands" array).
    CommandAnimator* Play(const std::string& commands, Vec2 at = Vec2{10.0f, 10.0f}, bool looping = false)
    {
        Object* object = new Object("Animated");
        Transform* transform = new Transform();
        transform->translation = at;
        object->AddComponent(transform);
        object->AddComponent(new Sprite());
        CommandAnimator* animator = new CommandAnimator();
        // The name carries the count of objects so far, so each Play writes and loads its own file
        // rather than one loaded by an earlier call.
        animator->animation = Load("Anim" + std::to_string(objects.size()), "{\"Commands\": [" + commands + "]}");
        animator->isLooping = looping;
        object->AddComponent(animator);
        // Initialize comes after all three components are added, so the animator sees the
        // Transform and Sprite it drives.
        object->Initialize();
        objects.push_back(object);
        return animator;
    }
    static Transform& TransformOf(CommandAnimator* animator)
    {
        return *animator->GetOwner()->GetComponent<Transform>();
    }
    static Sprite& SpriteOf(CommandAnimator* animator) { return *animator->GetOwner()->GetComponent<Sprite>(); }

    // The folder is declared before the working directory, which is built from its path. Members
    // are destroyed in reverse, so the directory is restored before the folder goes away.
    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
    Library* library = nullptr;
    std::vector<Object*> objects;
};

// Hop is loaded first and included at time 2, so its Position at 0 becomes 2 and its Scale at 1
// becomes 3. The unknown type string is logged and read as None, as are the type "NULL" and an
// entry with no type. The missing include is logged and adds nothing. Lerp Scale defaults to 1,
// and the Sprite Index value is kept as the float 2.9.
TEST_F(CommandAnimationTest, FileIsSortedByTimeWithIncludesShiftedAndTypesParsed)
{
    Load("Hop", R"({"Commands": [{"Command Type": "Scale", "Time": 1, "Value": [2, 3, 0, 0]},
                                 {"Command Type": "Position", "Time": 0, "Value": [0, 1, 0, 0]}]})");
    LogCapture log(TraceWarning);
    const CommandAnimationAsset* animation = Load("Main", R"({"Commands": [
        {"Command Type": "Alpha", "Time": 4, "Lerp Scale": 3, "Value": {"x": 0.5}},
        {"Animation": "Hop", "Time": 2},
        {"Command Type": "Rotaton", "Time": 0.5},
        {"Command Type": "Sprite Index", "Time": 0, "Value": [2.9, 0, 0, 0]},
        {"Animation": "Nowhere", "Time": 1},
        {"Command Type": "NULL", "Time": 5},
        {"Time": 6}]})");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(log.Text(), "[CommandAnimationAsset] Command type not read correctly: \"Rotaton\"\n"
                          "[Stream] Failed to open \"./Data/Animations/Nowhere.json\".\n");

    struct Expected
    {
        CommandType type;
        float time, lerpScale, x, y;
    };
    const Expected expected[] = {
        {CommandType::SpriteIndex, 0, 1, 2.9f, 0}, {CommandType::None, 0.5f, 1, 0, 0},
        {CommandType::Position, 2, 1, 0, 1},       {CommandType::Scale, 3, 1, 2, 3},
        {CommandType::Alpha, 4, 3, 0.5f, 0},       {CommandType::None, 5, 1, 0, 0},
        {CommandType::None, 6, 1, 0, 0},
    };
    // Five of Main's own entries plus Hop's two give seven, and the include entries themselves add
    // no command. Command 0.5 falls between 0 and 2 after sorting by time.
    ASSERT_EQ(animation->commands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const AnimationCommand& command = animation->commands[i];
        EXPECT_EQ(command.type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(command.time, expected[i].time) << i;
        EXPECT_FLOAT_EQ(command.lerpScale, expected[i].lerpScale) << i;
        EXPECT_FLOAT_EQ(command.value.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(command.value.y, expected[i].y) << i;
    }
    // The included asset is shared through the library, unshifted.
    EXPECT_FLOAT_EQ(library->GetAsset("Hop")->commands[0].time, 0.0f);
}

// Each case loads one name and checks the exact log text and whether an asset comes back. A file
// with no Commands key loads as an empty asset. A self-include is skipped with a log but the rest
// of the file loads. Keys of the wrong JSON type are each logged and the file still loads.
TEST_F(CommandAnimationTest, BadFilesLoadNothingAndNeverCrash)
{
    struct Case
    {
        const char* name;
        const char* json; // null: no file
        const char* log;
        bool loads;
    };
    const Case cases[] = {
        {"Missing", nullptr, "[Stream] Failed to open \"./Data/Animations/Missing.json\".\n", false},
        {"Broken", "{\"Commands\": [",
         "[Stream] Incorrect json format, failed to open \"./Data/Animations/Broken.json\".\n", false},
        {"NoList", "{}", "", true},
        {"Itself", R"({"Commands": [{"Animation": "Itself"}, {"Command Type": "Alpha", "Time": 1}]})",
         "[CommandAnimationAsset] Animation \"Itself\" includes itself; the include is skipped.\n", true},
        {"WrongTypes", R"({"Commands": [{"Command Type": 3, "Time": "soon", "Value": [1, 2]}]})",
         "[Stream] Failed to read in variable \"Command Type\".\n[Stream] Failed to read in variable \"Time\".\n"
         "[Stream] Failed to read in variable \"Value\".\n",
         true},
    };
    for (const Case& c : cases)
    {
        // A null json leaves no file, so Missing fails to open.
        if (c.json)
            folder.Write(std::string("Data/Animations/") + c.name + ".json", c.json);
        LogCapture log(TraceWarning);
        const CommandAnimationAsset* animation = library->GetAsset(c.name);
        EXPECT_EQ(log.Text(), c.log) << c.name;
        EXPECT_EQ(animation != nullptr, c.loads) << c.name;
    }
    // A loop through two files stops where it closes; the rest of each file loads.
    folder.Write("Data/Animations/Ping.json", R"({"Commands": [{"Animation": "Pong", "Time": 1}, {"Time": 0}]})");
    folder.Write("Data/Animations/Pong.json", R"({"Commands": [{"Animation": "Ping"}, {"Time": 5}]})");
    LogCapture log(TraceWarning);
    const CommandAnimationAsset* ping = library->GetAsset("Ping");
    EXPECT_EQ(log.Text(), "[CommandAnimationAsset] Animation \"Ping\" includes itself; the include is skipped.\n");
    ASSERT_NE(ping, nullptr);
    ASSERT_EQ(ping->commands.size(), 2u);
    EXPECT_FLOAT_EQ(ping->commands[1].time, 6.0f);
    EXPECT_EQ(library->GetAsset("Pong")->commands.size(), 1u);
}

// Each update moves lerpScale·dt of the remaining distance, clamped to 1. From x 10 toward target
// 12 at scale 5, dt 0.1 gives 0.5, so x is 11. The second update finds no command left and stops
// before moving.
TEST_F(CommandAnimationTest, PositionCoversItsShareOfTheDistanceAndStopsAfterTheLastCommand)
{
    const char* const hop = R"({"Command Type": "Position", "Time": 0, "Lerp Scale": 5, "Value": [2, 0, 0, 0]})";
    CommandAnimator* half = Play(hop);
    half->Update(0.1f);
    EXPECT_FLOAT_EQ(TransformOf(half).translation.x, 11.0f);
    EXPECT_FLOAT_EQ(TransformOf(half).translation.y, 10.0f);
    EXPECT_TRUE(TransformOf(half).isDirty);
    half->Update(0.1f); // no command left: the animation stops before moving again
    EXPECT_FALSE(half->isRunning);
    EXPECT_FLOAT_EQ(TransformOf(half).translation.x, 11.0f);

    CommandAnimator* whole = Play(hop);
    // 5·0.3 = 1.5, clamped to 1, lands exactly on 12.
    whole->Update(0.3f); // t = 1.5: clamped onto the target
    EXPECT_FLOAT_EQ(TransformOf(whole).translation.x, 12.0f);

    // After the end, running again replays from time 0: the same offset from the same base.
    half->isRunning = true;
    // The replay runs command 0 again with the target still 10 + 2 = 12, and moves x from 11
    // halfway to 12, giving 11.5.
    half->Update(0.1f);
    EXPECT_EQ(half->nextCommand, 1);
    EXPECT_FLOAT_EQ(TransformOf(half).translation.x, 11.5f);
}

// After the first update (11, 10), the object is moved up by 3. The next update carries that move
// into the base and the target, so y stays 13 while x goes from 11 halfway to the target 12.
TEST_F(CommandAnimationTest, MovementByOthersCarriesTheTarget)
{
    CommandAnimator* animator = Play(R"({"Command Type": "Position", "Lerp Scale": 5, "Value": [2, 0, 0, 0]},
                                        {"Time": 10})");
    animator->Update(0.1f);
    TransformOf(animator).translation.y += 3.0f; // another component moves the object
    animator->Update(0.1f);
    EXPECT_FLOAT_EQ(animator->basePosition.y, 13.0f);
    EXPECT_FLOAT_EQ(animator->targetPosition.x, 12.0f);
    EXPECT_FLOAT_EQ(animator->targetPosition.y, 13.0f);
    EXPECT_FLOAT_EQ(TransformOf(animator).translation.x, 11.5f);
    EXPECT_FLOAT_EQ(TransformOf(animator).translation.y, 13.0f);
}

TEST_F(CommandAnimationTest, EachChannelApproachesItsTargetWithoutOvershoot)
{
    // Every command at time 0 with lerp scale 5: dt 0.1 covers half, dt 1 lands on the target. A marker at
    // 10 keeps the animation running.
    struct Case
    {
        const char* command;
        float (*read)(CommandAnimator*);
        float start, half, whole;
    };
    const Case cases[] = {
        {R"({"Command Type": "Scale", "Lerp Scale": 5, "Value": [3, 5, 0, 0]})",
         [](CommandAnimator* a) { return TransformOf(a).scale.y; }, 1, 3, 5},
        {R"({"Command Type": "Rotation", "Lerp Scale": 5, "Value": [90, 0, 0, 0]})",
         [](CommandAnimator* a) { return TransformOf(a).rotation; }, 0, 45, 90},
        {R"({"Command Type": "Alpha", "Lerp Scale": 5, "Value": [0, 0, 0, 0]})",
         [](CommandAnimator* a) { return SpriteOf(a).alpha; }, 1, 0.5f, 0},
        {R"({"Command Type": "Color", "Lerp Scale": 5, "Value": [0, 0.8, 0, 0.5]})",
         [](CommandAnimator* a) { return SpriteOf(a).color.g; }, 0, 0.4f, 0.8f},
        {R"({"Command Type": "Color", "Lerp Scale": 5, "Value": [0, 0.8, 0, 0.5]})",
         [](CommandAnimator* a) { return SpriteOf(a).color.a; }, 1, 0.75f, 0.5f},
        // Lerp scale 0 or below holds the channel still.
        {R"({"Command Type": "Position", "Lerp Scale": 0, "Value": [2, 0, 0, 0]})",
         [](CommandAnimator* a) { return TransformOf(a).translation.x; }, 10, 10, 10},
        {R"({"Command Type": "Position", "Lerp Scale": -4, "Value": [2, 0, 0, 0]})",
         [](CommandAnimator* a) { return TransformOf(a).translation.x; }, 10, 10, 10},
    };
    for (const Case& c : cases)
    {
        CommandAnimator* animator = Play(std::string(c.command) + R"(, {"Time": 10})");
        EXPECT_FLOAT_EQ(c.read(animator), c.start) << c.command;
        animator->Update(0.1f);
        EXPECT_NEAR(c.read(animator), c.half, 1e-5f) << c.command;
        animator->Update(1.0f);
        EXPECT_FLOAT_EQ(c.read(animator), c.whole) << c.command;
    }
}

// Over 60 frames the rotation must stay within [0, 360). Since easing toward 370 only increases
// it, any drop between frames shows that it wrapped past 360.
TEST_F(CommandAnimationTest, RotationPast360IsReducedAndNeverSettles)
{
    CommandAnimator* animator = Play(R"({"Command Type": "Rotation", "Lerp Scale": 5, "Value": [370, 0, 0, 0]},
                                        {"Time": 100})");
    bool wrapped = false;
    for (int frame = 0; frame < 60; ++frame)
    {
        const float before = TransformOf(animator).rotation;
        animator->Update(0.1f);
        const float after = TransformOf(animator).rotation;
        EXPECT_GE(after, 0.0f);
        EXPECT_LT(after, 360.0f);
        wrapped = wrapped || after < before;
    }
    EXPECT_TRUE(wrapped);
}

// 2.9 is truncated to frame 2. The command at time 1 with −1 leaves the frame set by hand, 7. A
// pendingFrame set while stopped is not applied by a stopped update, but is applied by the next
// running one even with dt 0.
TEST_F(CommandAnimationTest, SpriteIndexTruncatesAndWaitsForARunningUpdate)
{
    CommandAnimator* animator = Play(R"({"Command Type": "Sprite Index", "Value": [2.9, 0, 0, 0]},
                                        {"Command Type": "Sprite Index", "Time": 1, "Value": [-1, 0, 0, 0]},
                                        {"Time": 10})");
    SpriteOf(animator).frameIndex = 5;
    animator->Update(0.1f);
    EXPECT_EQ(SpriteOf(animator).frameIndex, 2);
    SpriteOf(animator).frameIndex = 7;
    animator->Update(1.0f); // -1 is "no change"
    EXPECT_EQ(SpriteOf(animator).frameIndex, 7);

    // Set while stopped: the frame waits.
    animator->pendingFrame = 4;
    animator->isRunning = false;
    animator->Update(0.1f);
    EXPECT_EQ(SpriteOf(animator).frameIndex, 7);
    animator->isRunning = true;
    animator->Update(0.0f);
    EXPECT_EQ(SpriteOf(animator).frameIndex, 4);
}

// The command at 0.2 sorts first and the two at 0.5 keep their file order. At time 0.1 none is
// due. At 0.5 all three run in one update, and each sets the target from the base (10, 10) rather
// than adding on, so the last gives (10, 14) with its default lerp scale 1.
TEST_F(CommandAnimationTest, CommandsOfOneTimeRunTogetherAndTheLastDecides)
{
    CommandAnimator* animator = Play(R"({"Command Type": "Position", "Time": 0.5, "Value": [2, 0, 0, 0]},
                                        {"Command Type": "Position", "Time": 0.5, "Value": [0, 4, 0, 0]},
                                        {"Command Type": "Position", "Time": 0.2, "Lerp Scale": 100,
                                         "Value": [9, 9, 0, 0]},
                                        {"Time": 10})");
    animator->Update(0.1f); // nothing due yet
    EXPECT_EQ(animator->nextCommand, 0);
    animator->Update(0.4f); // all three come due: file order past the sort decides
    EXPECT_EQ(animator->nextCommand, 3);
    EXPECT_FLOAT_EQ(animator->targetPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(animator->targetPosition.y, 14.0f);
    EXPECT_FLOAT_EQ(animator->positionLerp, 1.0f);
}

TEST_F(CommandAnimationTest, LoopingReplaysAndEmptyAnimationsStop)
{
    // With lerp scale 10 and dt 0.1 each step lands on its target. Frame 1 runs command 0 (x 2),
    // frame 2 reaches time 0.2 and runs command 1 (x 0), and frame 3 finds no command left, so the
    // loop restarts the clock and runs command 0 again.
    CommandAnimator* looping = Play(R"({"Command Type": "Position", "Lerp Scale": 10, "Value": [2, 0, 0, 0]},
                                       {"Command Type": "Position", "Time": 0.2, "Lerp Scale": 10,
                                        "Value": [0, 0, 0, 0]})",
                                    Vec2{0, 0}, true);
    const float frames[] = {0.1f, 0.1f, 0.1f, 0.1f};
    const float xs[] = {2.0f, 0.0f, 2.0f, 0.0f}; // the clock restarts the update after the last command
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        looping->Update(frames[i]);
        EXPECT_FLOAT_EQ(TransformOf(looping).translation.x, xs[i]) << i;
        EXPECT_TRUE(looping->isRunning);
    }

    // An empty animation stops on its first update when not looping. When looping it keeps running
    // and still eases toward a target set by hand: default lerp 1 with dt 0.5 covers half of 4,
    // giving x 2.
    CommandAnimator* empty = Play("");
    empty->Update(0.1f);
    EXPECT_FALSE(empty->isRunning);
    CommandAnimator* emptyLoop = Play("", Vec2{0, 0}, true);
    emptyLoop->targetPosition = Vec2{4, 0};
    emptyLoop->Update(0.5f);
    EXPECT_TRUE(emptyLoop->isRunning);
    EXPECT_FLOAT_EQ(TransformOf(emptyLoop).translation.x, 2.0f);
}

// With default lerp 1, dt 0.5 takes x from 10 halfway to 12. A null animation is ignored and
// leaves x at 11. A real one puts x back at the base 10 but keeps the y of 15 set by another
// component, also in the target. The time is not reset.
TEST_F(CommandAnimationTest, SetAnimationStartsFromTheBaseWhereverOthersMovedIt)
{
    CommandAnimator* animator = Play(R"({"Command Type": "Position", "Value": [2, 0, 0, 0]}, {"Time": 10})");
    animator->Update(0.5f); // (11, 10): halfway
    TransformOf(animator).translation.y = 15.0f;
    animator->SetAnimation(nullptr); // ignored
    EXPECT_FLOAT_EQ(TransformOf(animator).translation.x, 11.0f);

    const CommandAnimationAsset* other = Load("Other", R"({"Commands": []})");
    animator->SetAnimation(other);
    EXPECT_EQ(animator->animation, other);
    EXPECT_FLOAT_EQ(TransformOf(animator).translation.x, 10.0f);
    EXPECT_FLOAT_EQ(TransformOf(animator).translation.y, 15.0f);
    EXPECT_FLOAT_EQ(animator->targetPosition.y, 15.0f);
    EXPECT_FLOAT_EQ(animator->time, 0.5f); // the caller resets the playback
}

// Read takes Animation, Is Looping and Is Running from a JSON block, and Write must give the same
// dump. The clone shares the same asset pointer and keeps the component name.
TEST_F(CommandAnimationTest, KeysReadWriteAndClone)
{
    EXPECT_EQ(library->name, "AssetLibrarySystem-CommandAnimationAsset"); // the start-up file's block name
    Load("Bounce", R"({"Commands": [{"Command Type": "Scale", "Value": [2, 2, 0, 0]}]})");
    CommandAnimator animator;
    {
        Stream stream(folder.Write("block.json", R"({"Animation": "Bounce", "Is Looping": true,
                                                     "Is Running": false})"));
        animator.Read(stream);
    }
    ASSERT_NE(animator.animation, nullptr);
    EXPECT_EQ(animator.animation->name, "Bounce");
    EXPECT_TRUE(animator.isLooping);
    EXPECT_FALSE(animator.isRunning);

    Stream written;
    animator.Write(written);
    EXPECT_EQ(written.Dump(), Stream(folder.Write("expected.json", R"({"Animation": "Bounce", "Is Looping": true,
                                                                          "Is Running": false})")).Dump());

    std::unique_ptr<BaseComponent> clone(animator.Clone());
    auto* copy = dynamic_cast<CommandAnimator*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->animation, animator.animation);
    EXPECT_EQ(copy->name, "CommandAnimator");

    // A name that cannot be loaded leaves no animation, written as "NULL".
    {
        // Quiets the error logged for the unloadable name.
        LogCapture quiet(TraceError);
        Stream stream(folder.Write("bad.json", R"({"Animation": "Gone"})"));
        animator.Read(stream);
    }
    EXPECT_EQ(animator.animation, nullptr);
    Stream none;
    animator.Write(none);
    EXPECT_NE(none.Dump().find("\"Animation\": \"NULL\""), std::string::npos) << none.Dump();
}
}
