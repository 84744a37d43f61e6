/*
 * Tests for ObjectManager that drive it through frames and compare a shared event log against
 * exact expected sequences. Recorder components and a collider with scripted contacts append to
 * that log from inside the manager's callbacks. The fixture clears the log and the contact script
 * before each test, and Frame clears the log again before one Update of 0.1, so each check sees a
 * single frame's events. Tests build objects with MakeObject, queue them with AddObject, run
 * frames, then inspect objects, pending, contacts and the log; TearDown calls Exit so every object
 * is released even when a test stops early.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <time.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/BaseCollider.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "tests/support/StopProbe.h"

using namespace R37;

namespace
{
// Global log that every Recorder and ScriptedCollider appends to, including from destructors that
// run inside the manager, out of the test's reach.
std::vector<std::string> events;

// CPU time used by the calling thread, in seconds.
double ThreadProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds plus nanoseconds scaled by 1e-9; for example 2 s and 500000000 ns give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Logs what happens to it as "<what> <object>" (with "<-other" for contacts); optional hooks run
// inside Initialize and Update.
class Recorder : public BaseComponent
{
public:
    Recorder() : BaseComponent("Recorder") {}
    // Uses the name cached at Initialize, so a Recorder whose object never started logs "~ " with
    // nothing after it; the Exit test relies on this.
    ~Recorder() override { events.push_back("~ " + objectName); }
    BaseComponent* Clone() const override { return new Recorder(*this); }
    void Initialize() override
    {
        // Caches the owner's name so every later event, the destructor's included, can be labelled
        // without asking the owner again.
        objectName = GetOwner()->name;
        events.push_back("Init " + objectName);
        // The hook runs after the log entry, so anything it triggers, such as adding another
        // object, is logged after "Init <name>".
        if (onInitialize)
            onInitialize();
    }
    void Update(float) override
    {
        events.push_back("Update " + objectName);
        if (onUpdate)
            onUpdate();
    }
    void Render() override { events.push_back("Render " + objectName); }
    void Exit() override
    {
        events.push_back("Exit " + objectName);
        if (onExit)
            onExit();
    }
    void OnCollisionEnter(Object* other) override { events.push_back("Enter " + objectName + "<-" + other->name); }
    void OnCollisionStay(Object* other) override { events.push_back("Stay " + objectName + "<-" + other->name); }
    void OnCollisionExit(Object* other) override { events.push_back("Leave " + objectName + "<-" + other->name); }

    // Empty until Initialize runs.
    std::string objectName;
    // Hooks are empty by default; tests set them to act at a precise point inside a frame.
    std::function<void()> onInitialize;
    std::function<void()> onUpdate;
    std::function<void()> onExit;
};

// A shape whose contacts are scripted: it touches the objects named in `touching`, and records who asked.
std::set<std::string> touching;

// Reports a circle of radius zero, but its contacts come only from the touching set, never from
// geometry.
class ScriptedCollider : public BaseCollider
{
public:
    ScriptedCollider() : BaseCollider("ScriptedCollider") {}
    BaseComponent* Clone() const override { return new ScriptedCollider(*this); }
    ColliderType GetColliderType() const override { return ColliderCircle; }
    float GetRadius() const override { return 0.0f; }
    Vec2 GetScaleOffset() const override { return Vec2{}; }
    bool IsColliding(BaseCollider* other) override
    {
        // Each query is logged as "Ask <owner>", so tests can see which object of a pair the
        // manager asked.
        events.push_back("Ask " + GetOwner()->name);
        // Touches only when both owners' names are in the set, so the answer is the same from
        // either side, clearing the set ends every contact, and a name left out never touches
        // anything.
        return touching.count(other->GetOwner()->name) && touching.count(GetOwner()->name);
    }
};

// The Recorder is always the first component and the optional collider the second; the caller
// passes the raw pointer to AddObject.
Object* MakeObject(const std::string& name, float priority = 1.0f, bool collides = false)
{
    Object* object = new Object(name);
    object->drawPriority = priority;
    object->AddComponent(new Recorder());
    if (collides)
        object->AddComponent(new ScriptedCollider());
    return object;
}

Recorder* RecorderOf(Object* object)
{
    return object->GetComponent<Recorder>();
}

std::vector<std::string> Names(const std::vector<Object*>& list)
{
    std::vector<std::string> names;
    for (const Object* object : list)
        names.push_back(object->name);
    return names;
}

// Events of one kind only ("Init", "Update", ...), in order.
std::vector<std::string> Only(const std::string& kind)
{
    std::vector<std::string> picked;
    for (const std::string& event : events)
        if (event.compare(0, kind.size() + 1, kind + " ") == 0)
            picked.push_back(event);
    return picked;
}

class ObjectManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        events.clear();
        touching.clear();
    }
    // Exit runs even after a failed assertion, so every object the test queued is released.
    void TearDown() override { manager.Exit(); }
    void Frame()
    {
        // Clearing first leaves only this update's events for the checks that follow.
        events.clear();
        manager.Update(0.1f);
    }
    ObjectManager manager;
};
}

TEST_F(ObjectManagerTest, PendingObjectsStartAtTheNextUpdateInPriorityOrder)
{
    Object* spawned = MakeObject("Spawned", 3);
    Object* first = MakeObject("Five", 5);
    // Adds Spawned from inside Five's Initialize, that is, during the start step itself.
    RecorderOf(first)->onInitialize = [&] { manager.AddObject(spawned); };
    manager.AddObject(first);
    manager.AddObject(MakeObject("One", 1));
    manager.AddObject(MakeObject("FiveAgain", 5));
    // A null pointer is accepted and adds nothing; the four expected names below confirm that.
    manager.AddObject(nullptr);
    EXPECT_TRUE(manager.objects.empty());
    EXPECT_EQ(manager.FindObject("One"), nullptr) << "pending objects are not found yet";
    EXPECT_TRUE(events.empty()) << "nothing starts before the next update";

    Frame();
    EXPECT_EQ(Only("Init"),
              (std::vector<std::string>{"Init Five", "Init One", "Init FiveAgain", "Init Spawned"}))
        << "an object added during another's Initialize starts in the same update, after it";
    // Priorities 1, 3, 5, 5; the two fives keep the order in which they started.
    EXPECT_EQ(Names(manager.objects), (std::vector<std::string>{"One", "Spawned", "Five", "FiveAgain"}));
    EXPECT_EQ(manager.FindObject("Five"), first);
    EXPECT_EQ(first->owner, &manager);
    EXPECT_TRUE(manager.pending.empty());
}

// The pending step used to take each newcomer off the front of its list and insert it in place, moving
// the list along every time. Whatever it does now, the list must come out as that gave it: each newcomer
// at the upper bound of its priority when it started, in the order they started, also with newcomers
// added and objects destroyed while others start, ties, infinities and NaN.
TEST_F(ObjectManagerTest, NewcomersTakeThePlacesInsertingEachInTurnGave)
{
    // Covers signed zeros, equal values, both infinities and NaN; NaN is the last entry, so a draw
    // from the first eight never yields it.
    const float kPriorities[] = {-3.0f, 0.0f, -0.0f, 1.0f, 1.0f, 2.5f, INFINITY, -INFINITY, NAN};
    std::mt19937 random(7);
    // A modulus of 9 lets NaN in; 8 keeps it out.
    auto pick = [&](bool nan) { return kPriorities[random() % (nan ? 9 : 8)]; };
    for (int round = 0; round < 300; ++round)
    {
        ObjectManager world;
        const bool nan = round % 3 == 0;
        const size_t listed = random() % 40;
        for (size_t i = 0; i < listed; ++i)
        {
            Object* object = new Object("L" + std::to_string(i));
            object->drawPriority = pick(nan);
            world.AddObject(object);
        }
        world.Update(0.0f);
        world.Render(); // leaves the list in order, as every frame does
        // A priority written after the render leaves the list out of order until the next one.
        if (round % 5 == 1 && !world.objects.empty())
            world.objects[random() % world.objects.size()]->drawPriority = pick(false);

        // The model: the list as it stands, then each newcomer inserted in turn as it starts.
        std::vector<std::pair<float, Object*>> model;
        for (Object* object : world.objects)
            model.push_back({object->drawPriority, object});
        std::vector<Object*> started;
        std::vector<Object*> doomed;
        int made = 0;
        // Recursive so that a newcomer's hook can make more newcomers; those made with spawns
        // false add none, which keeps the nesting to one level.
        std::function<Object*(bool)> newcomer = [&](bool spawns) {
            Object* object = MakeObject("N" + std::to_string(made++), pick(nan));
            Recorder* recorder = RecorderOf(object);
            // Captures the object and the flag by value, since each hook must keep its own;
            // everything else is shared by reference.
            recorder->onInitialize = [&, object, spawns] {
                started.push_back(object);
                if (spawns && random() % 4 == 0)
                    for (unsigned int k = random() % 3; k > 0; --k)
                        world.AddObject(newcomer(false));
                // Roughly one start in ten destroys a random listed object; only the first
                // destruction is recorded as doomed, and a second Destroy on the same object must
                // be harmless.
                if (random() % 10 == 0 && !model.empty())
                {
                    Object* victim = model[random() % model.size()].second;
                    if (!victim->destroyed)
                        doomed.push_back(victim);
                    victim->Destroy();
                }
            };
            return object;
        };
        for (size_t i = random() % 60; i > 0; --i)
            world.AddObject(newcomer(true));
        world.Update(0.0f);

        for (Object* object : started)
        {
            // Upper-bound search: for priorities [0, 1, 1, 2.5] and a newcomer of 1, low moves to
            // 3 after checking index 2, then high drops to 3, so it goes after both ones. A NaN on
            // either side fails the <= test and sends the search left.
            size_t low = 0, high = model.size();
            while (low < high)
            {
                const size_t middle = low + (high - low) / 2;
                if (model[middle].first <= object->drawPriority)
                    low = middle + 1;
                else
                    high = middle;
            }
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(low), {object->drawPriority, object});
        }
        std::vector<std::string> expected;
        // Destroyed objects must be gone from the list after the same update.
        for (const auto& [priority, object] : model)
            if (std::find(doomed.begin(), doomed.end(), object) == doomed.end())
                expected.push_back(object->name);
        ASSERT_EQ(Names(world.objects), expected) << "round " << round;
        world.Exit();
    }
}

// A scene of a million objects froze its first frame for minutes (88 s in the pending step alone). The
// bound is generous: it only tells a linear step from one that moves the list for every newcomer. It is
// this thread's processor time, which other work on the machine does not stretch.
TEST_F(ObjectManagerTest, AMillionNewcomersStartInOneUpdate)
{
    // A million objects, enough that a step moving the list for each newcomer would blow the time
    // bound.
    constexpr size_t kCount = 1000000;
    std::mt19937 random(11);
    for (size_t i = 0; i < kCount; ++i)
    {
        Object* object = new Object("Crowd");
        // Only 5000 distinct priorities, about 200 objects to each, so the tie order is heavily
        // exercised.
        object->drawPriority = static_cast<float>(random() % 5000);
        manager.AddObject(object);
    }
    const double start = ThreadProcessorSeconds();
    manager.Update(0.0f);
    EXPECT_LT(ThreadProcessorSeconds() - start, 60.0);
    ASSERT_EQ(manager.objects.size(), kCount);
    EXPECT_TRUE(manager.pending.empty());
    // In priority order, ties in the order added (identifiers grow with each object made).
    EXPECT_TRUE(std::is_sorted(manager.objects.begin(), manager.objects.end(), [](const Object* a, const Object* b) {
        return a->drawPriority != b->drawPriority ? a->drawPriority < b->drawPriority : a->id < b->id;
    }));
}

// A million newcomers take seconds to start: a stop request ends the start between two of them. Those
// started are listed in their places, the rest wait unstarted, and nothing is updated or tested for
// contact, then or at a later update; Exit still takes every object.
TEST_F(ObjectManagerTest, AStopRequestEndsTheStartOfPendingObjects)
{
    const char* const names[] = {"A", "B", "C", "D", "E"};
    const float priorities[] = {5, 1, 3, 2, 4};
    // Every object could touch every other, so any contact testing would show up as Enter events.
    touching = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        manager.AddObject(MakeObject(names[i], priorities[i], true));
    {
        // While the probe is alive, the expectations below show the start ending after three
        // objects.
        Testing::StopProbe stop(3);
        Frame();
        EXPECT_TRUE(manager.startStopped);
        // A, B and C started, and are listed by priorities 1, 3, 5.
        EXPECT_EQ(Names(manager.objects), (std::vector<std::string>{"B", "C", "A"}));
        // D and E stay pending in the order they were added.
        EXPECT_EQ(Names(manager.pending), (std::vector<std::string>{"D", "E"}));
        EXPECT_EQ(events, (std::vector<std::string>{"Init A", "Init B", "Init C"})) << "no update, no contact";
    }
    // The probe is gone, yet a later frame still logs nothing.
    Frame();
    EXPECT_TRUE(events.empty()) << "a world cut short is not played on";
    manager.Exit();
    // Exit clears the stop flag and empties both lists.
    EXPECT_FALSE(manager.startStopped);
    EXPECT_TRUE(manager.objects.empty() && manager.pending.empty());
}

TEST_F(ObjectManagerTest, ChildrenAreAddedAfterTheirParent)
{
    Object* parent = MakeObject("Parent", 2);
    Object* child = MakeObject("Child", 1);
    Object* grandchild = MakeObject("Grandchild", 1);
    child->parent = parent;
    parent->children.push_back(child);
    grandchild->parent = child;
    child->children.push_back(grandchild);
    manager.AddObject(parent);
    // AddObject queues the parent followed by its subtree, depth first, and gives each object the
    // manager as owner.
    EXPECT_EQ(Names(manager.pending), (std::vector<std::string>{"Parent", "Child", "Grandchild"}));
    EXPECT_EQ(grandchild->owner, &manager);

    // A disabled parent silences its subtree.
    parent->enabled = false;
    Frame();
    EXPECT_TRUE(Only("Update").empty());
}

TEST_F(ObjectManagerTest, DestroyedObjectsLeaveAtTheRightUpdate)
{
    Object* early = MakeObject("Early", 0);
    Object* killer = MakeObject("Killer", 1);
    Object* late = MakeObject("Late", 2);
    Object* parent = MakeObject("Parent", 3);
    Object* child = MakeObject("Child", 4);
    child->parent = parent;
    parent->children.push_back(child);
    // The child is not added directly; it arrives with its parent.
    for (Object* object : {early, killer, late, parent})
        manager.AddObject(object);
    Frame();

    // Killer sits at priority 1, so Early has already been updated this frame while Late and
    // Parent have not; the hook clears itself so it fires once.
    RecorderOf(killer)->onUpdate = [&] {
        early->Destroy();
        late->Destroy();
        parent->Destroy();
        RecorderOf(killer)->onUpdate = nullptr;
    };
    Frame();
    EXPECT_EQ(Only("Update"), (std::vector<std::string>{"Update Early", "Update Killer"}))
        << "objects destroyed later in the list are removed in the same walk, never updated";
    // Early, updated before its Destroy, is still listed after this frame and gone after the next.
    EXPECT_EQ(Names(manager.objects), (std::vector<std::string>{"Early", "Killer"}));
    EXPECT_EQ(Only("Exit"), (std::vector<std::string>{"Exit Late", "Exit Parent", "Exit Child"}));

    Frame();
    EXPECT_EQ(Only("Update"), std::vector<std::string>{"Update Killer"});
    EXPECT_EQ(Names(manager.objects), std::vector<std::string>{"Killer"});
}

TEST_F(ObjectManagerTest, ContactsEnterStayAndLeaveOnBothObjects)
{
    Object* a = MakeObject("A", 1, true);
    Object* b = MakeObject("B", 2, true);
    Object* bystander = MakeObject("C", 3, true);
    // B's components are Recorder, ScriptedCollider and this second Recorder at index 2, which is
    // why the first frame expects "Enter B<-A" twice.
    b->AddComponent(new Recorder()); // a second component of B, switched off below
    manager.AddObject(a);
    manager.AddObject(b);
    manager.AddObject(bystander);
    // C is left out of the set, so it never touches anything.
    touching = {"A", "B"};

    struct Step
    {
        std::function<void()> before;
        std::vector<std::string> contacts; // callbacks of the frame
    };
    const Step steps[] = {
        {[] {}, {"Enter A<-B", "Enter B<-A", "Enter B<-A"}},
        {[&] { b->components[2]->enabled = false; }, {"Stay A<-B", "Stay B<-A"}},
        {[&] { b->enabled = false; }, {}},                      // one side out: neither stays nor leaves
        {[&] { b->enabled = true; }, {"Stay A<-B", "Stay B<-A"}}, // back while touching: stay, not enter
        {[&] { b->collider->enabled = false; touching.clear(); }, {}},
        {[&] { b->collider->enabled = true; }, {"Leave A<-B", "Leave B<-A"}},
        {[] {}, {}},
    };
    int frame = 0;
    for (const Step& step : steps)
    {
        ++frame;
        step.before();
        Frame();
        std::vector<std::string> contacts;
        for (const std::string& event : events)
            if (event.rfind("Enter", 0) == 0 || event.rfind("Stay", 0) == 0 || event.rfind("Leave", 0) == 0)
                contacts.push_back(event);
        EXPECT_EQ(contacts, step.contacts) << "frame " << frame;
        // A and B must agree: each lists only the other, or neither lists anything.
        bool inContact = !a->contacts.empty();
        using Contacts = ContactSet;
        EXPECT_EQ(a->contacts, inContact ? Contacts{b} : Contacts{}) << "frame " << frame;
        EXPECT_EQ(b->contacts, inContact ? Contacts{a} : Contacts{}) << "frame " << frame;
        // C has the highest priority and so comes last in the list; its collider is never the one
        // queried.
        for (const std::string& event : Only("Ask"))
            EXPECT_NE(event, "Ask C") << "the last object is never the one asked";
    }
}

TEST_F(ObjectManagerTest, AnObjectDestroyedInContactLeavesNoTrace)
{
    Object* a = MakeObject("A", 1, true);
    Object* b = MakeObject("B", 2, true);
    manager.AddObject(a);
    manager.AddObject(b);
    // "New" is in the set in advance, so the newcomer touches A as soon as it starts.
    touching = {"A", "B", "New"};
    Frame();
    ASSERT_EQ(a->contacts.size(), 1u);

    b->Destroy();
    Frame();
    // The destroyed partner is removed from A's contacts without any Leave callback.
    EXPECT_TRUE(a->contacts.empty());
    EXPECT_TRUE(Only("Leave").empty()) << "no callbacks for a deleted partner";

    // Even at a reused address, a newcomer enters afresh.
    manager.AddObject(MakeObject("New", 2, true));
    Frame();
    EXPECT_EQ(Only("Enter"), (std::vector<std::string>{"Enter A<-New", "Enter New<-A"}));
}

TEST_F(ObjectManagerTest, WallsStopMoversWhateverTheirOrder)
{
    // A wall priority of 0 puts the wall before the player in the list, 5 after it; the result
    // must be the same either way.
    for (float wallPriority : {0.0f, 5.0f})
    {
        ObjectManager world;
        auto body = [&](const std::string& name, float priority, Vec2 at, bool moving) {
            Object* object = new Object(name);
            object->drawPriority = priority;
            Transform* transform = new Transform();
            transform->translation = at;
            object->AddComponent(transform);
            if (moving)
            {
                Physics* physics = new Physics();
                // Moves the player toward the wall at the origin.
                physics->velocity = {-1, 0};
                object->AddComponent(physics);
            }
            object->AddComponent(new RectangleCollider());
            world.AddObject(object);
            return object;
        };
        body("Wall", wallPriority, {0, 0}, false);
        Object* player = body("Player", 1, {0.9f, 0}, true);
        world.Update(0.0f);
        Transform* transform = player->GetComponent<Transform>();
        // The expected position and zeroed velocity are the same for both orders.
        EXPECT_NEAR(transform->translation.x, 1.051f, 1e-5f) << "wall priority " << wallPriority;
        EXPECT_FLOAT_EQ(player->GetComponent<Physics>()->velocity.x, 0) << "wall priority " << wallPriority;
        world.Exit();
    }
}

TEST_F(ObjectManagerTest, RenderSortsByPriorityAndSkipsInactiveObjects)
{
    Object* a = MakeObject("A", 1);
    Object* b = MakeObject("B", 2);
    Object* c = MakeObject("C", 3);
    Object* d = MakeObject("D", 2);
    for (Object* object : {a, b, c, d})
        manager.AddObject(object);
    Frame();
    // Raised after the list was ordered; Render must reorder it.
    a->drawPriority = 10;
    c->enabled = false;
    events.clear();
    manager.Render();
    EXPECT_EQ(Only("Render"), (std::vector<std::string>{"Render B", "Render D", "Render A"}))
        << "ascending; equal priorities keep their order; inactive objects are not drawn";

    // With NaN priorities present, only the object count and B staying first are checked.
    d->drawPriority = std::numeric_limits<float>::quiet_NaN();
    manager.AddObject(MakeObject("Nan", std::numeric_limits<float>::quiet_NaN()));
    Frame();
    manager.Render();
    EXPECT_EQ(manager.objects.size(), 5u);
    EXPECT_EQ(Names(manager.objects).front(), "B");
}

TEST_F(ObjectManagerTest, WriteListsChildrenTwice)
{
    Object* parent = new Object("Parent");
    Object* child = new Object("Child");
    child->parent = parent;
    parent->children.push_back(child);
    manager.AddObject(parent);
    Frame();
    Stream doc;
    manager.Write(doc);
    // Objects is an array with two entries: the parent with the child nested under "Child
    // Objects", and the child again at top level.
    const nlohmann::json& objects = (*doc.Json())["Objects"];
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["Object Name"], "Parent");
    EXPECT_EQ(objects[0]["Child Objects"][0]["Object Name"], "Child");
    EXPECT_EQ(objects[1]["Object Name"], "Child");
}

TEST_F(ObjectManagerTest, ExitExitsEveryObjectBeforeDeletingAny)
{
    Object* first = MakeObject("First", 1);
    Object* second = MakeObject("Second", 2);
    manager.AddObject(first);
    manager.AddObject(second);
    Frame();
    // A later object's Exit may still look an earlier one up: it must not find freed memory.
    RecorderOf(second)->onExit = [&] {
        if (Object* found = manager.FindObject("First"))
            events.push_back("saw " + found->name);
    };
    // Late never starts, so its Recorder has no cached name and logs "Exit " and "~ " with nothing
    // after them.
    manager.AddObject(MakeObject("Late", 3)); // added in the last frame, never started
    events.clear();

    manager.Exit();
    EXPECT_EQ(events, (std::vector<std::string>{"Exit First", "~ First", "Exit Second", "saw First", "~ Second",
                                                "Exit ", "~ "}))
        << "the pending object exits without having been initialised";
    EXPECT_TRUE(manager.objects.empty());
    EXPECT_TRUE(manager.pending.empty());
}
