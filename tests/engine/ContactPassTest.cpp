// The contact pass with its broad phase against the pass it replaced, which tested every pair: a few
// hundred random movers (circles, pushing rectangles, triggers, static walls, a huge wall, children riding
// on parents, the tile-map grid) switched on and off at random must see the same callbacks in the same
// order and end every frame in the same places; and so must worlds whose callbacks change them during
// the pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CircleCollider.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"

using namespace R37;

namespace
{
const float kField = 300.0f; // movers turn back beyond this distance from the origin
const float kStep = 1.0f / 60.0f;

// Records the callbacks of its object into its world's log.
class ContactLog : public BaseComponent
{
public:
    explicit ContactLog(std::vector<std::string>* log_) : BaseComponent("ContactLog"), log(log_) {}
    BaseComponent* Clone() const override { return new ContactLog(*this); }
    void OnCollisionEnter(Object* other) override { Add("Enter", other); }
    void OnCollisionStay(Object* other) override { Add("Stay", other); }
    void OnCollisionExit(Object* other) override { Add("Exit", other); }

private:
    void Add(const char* what, Object* other) { log->push_back(std::string(what) + " " + GetOwner()->name + "<-" + other->name); }
    std::vector<std::string>* log;
};

// Wanders: now and then a new velocity, and back towards the middle past the field's edge.
class Wander : public BaseComponent
{
public:
    explicit Wander(uint32_t seed, float field_ = kField) : BaseComponent("Wander"), random(seed), field(field_) {}
    BaseComponent* Clone() const override { return new Wander(*this); }
    void Update(float) override
    {
        Object* object = GetOwner();
        Transform* transform = object->GetComponent<Transform>();
        Physics* physics = object->GetComponent<Physics>();
        if (!transform || !physics)
            return;
        if (std::uniform_int_distribution<int>(0, 30)(random) == 0)
            physics->velocity = Vec2{Speed(), Speed()};
        if (std::fabs(transform->translation.x) > field)
            physics->velocity.x = transform->translation.x > 0 ? -std::fabs(physics->velocity.x) : std::fabs(physics->velocity.x);
        if (std::fabs(transform->translation.y) > field)
            physics->velocity.y = transform->translation.y > 0 ? -std::fabs(physics->velocity.y) : std::fabs(physics->velocity.y);
    }

private:
    float Speed() { return std::uniform_real_distribution<float>(-120.0f, 120.0f)(random); }
    std::mt19937 random;
    float field;
};

// One world; both are built from the same seed, so they hold the same objects in the same order.
struct World
{
    std::vector<std::string> log;
    std::vector<Object*> roots; // in order of addition
    std::vector<Object*> all;   // depth first, parents before children: the manager's order

    Object* Make(std::mt19937& random, int index, Object* parent)
    {
        auto real = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
        Object* object = new Object("O" + std::to_string(index));
        Transform* transform = new Transform;
        transform->translation = parent ? Vec2{real(-20, 20), real(-20, 20)} : Vec2{real(-kField, kField), real(-kField, kField)};
        transform->scale = Vec2{real(4, 30), real(4, 30)};
        object->AddComponent(transform);
        object->AddComponent(new ContactLog(&log));
        if (!parent && chance(85))
        {
            Physics* physics = new Physics;
            physics->velocity = Vec2{real(-120, 120), real(-120, 120)};
            object->AddComponent(physics);
            object->AddComponent(new Wander(static_cast<uint32_t>(random())));
        }
        const int shape = std::uniform_int_distribution<int>(0, 9)(random);
        if (shape < 4)
        {
            CircleCollider* circle = new CircleCollider;
            circle->radius = real(-2, 18); // a few negative: they still add up with the other's
            circle->isTrigger = chance(10);
            object->AddComponent(circle);
        }
        else if (shape < 9)
        {
            RectangleCollider* box = new RectangleCollider;
            box->translationOffset = Vec2{real(-3, 3), real(-3, 3)};
            box->scaleOffset = Vec2{real(0.5f, 1.5f), chance(5) ? -real(0.5f, 1.5f) : real(0.5f, 1.5f)};
            box->isTrigger = chance(10);
            object->AddComponent(box);
        }
        if (parent)
        {
            object->parent = parent;
            parent->children.push_back(object);
        }
        all.push_back(object);
        return object;
    }

    explicit World(uint32_t seed, int count)
    {
        std::mt19937 random(seed);
        for (int i = 0; i < count; ++i)
        {
            Object* root = Make(random, static_cast<int>(all.size()), nullptr);
            roots.push_back(root);
            if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
                Make(random, static_cast<int>(all.size()), root); // a rider
        }
        // A long wall across the middle, far bigger than the grid's cells.
        Object* wall = new Object("Wall");
        Transform* wallTransform = new Transform;
        wallTransform->scale = Vec2{2 * kField, 8};
        wall->AddComponent(wallTransform);
        wall->AddComponent(new ContactLog(&log));
        wall->AddComponent(new RectangleCollider);
        roots.push_back(wall);
        all.push_back(wall);
        // The tile map's walls: a checker of solid cells 40 units wide around the origin.
        Object* grid = new Object("Grid");
        Transform* gridTransform = new Transform;
        gridTransform->translation = Vec2{-kField, kField};
        gridTransform->scale = Vec2{40, 40};
        grid->AddComponent(gridTransform);
        grid->AddComponent(new ContactLog(&log));
        TilemapCollider* tiles = new TilemapCollider;
        tiles->width = tiles->height = 15;
        for (int cell = 0; cell < 15 * 15; ++cell)
            tiles->cells.push_back(cell % 7 == 0 ? 1 : 0);
        grid->AddComponent(tiles);
        roots.push_back(grid);
        all.push_back(grid);
    }

    // Switches a few objects and colliders off and on; the same picks in both worlds.
    void Toggle(std::mt19937& random)
    {
        for (int i = 0; i < 4; ++i)
        {
            Object* object = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(random)];
            if (random() % 2 && object->collider)
                object->collider->enabled = !object->collider->enabled;
            else
                object->enabled = !object->enabled;
        }
    }

    std::vector<Vec2> Places() const
    {
        std::vector<Vec2> places;
        for (const Object* object : all)
            places.push_back(object->GetComponent<Transform>()->translation);
        return places;
    }
};

// The pass as it was: every later object for every earlier one.
uint64_t CheckEveryPair(const std::vector<Object*>& objects)
{
    auto takesPart = [](Object* object) { return object->collider && object->collider->enabled && object->IsEnabled(); };
    auto each = [](Object* object, auto callback) {
        for (size_t i = 0; i < object->components.size(); ++i)
            if (object->components[i]->enabled)
                callback(object->components[i]);
    };
    uint64_t tests = 0;
    for (size_t j = 0; j < objects.size(); ++j)
    {
        Object* a = objects[j];
        if (!takesPart(a))
            continue;
        for (size_t l = j + 1; l < objects.size(); ++l)
        {
            Object* b = objects[l];
            if (!takesPart(b))
                continue;
            ++tests;
            bool colliding = a->collider->IsColliding(b->collider);
            bool touching = a->contacts.count(b) != 0;
            if (colliding && touching)
            {
                each(a, [b](BaseComponent* c) { c->OnCollisionStay(b); });
                each(b, [a](BaseComponent* c) { c->OnCollisionStay(a); });
            }
            else if (colliding)
            {
                each(a, [b](BaseComponent* c) { c->OnCollisionEnter(b); });
                each(b, [a](BaseComponent* c) { c->OnCollisionEnter(a); });
                a->contacts.insert(b);
                b->contacts.insert(a);
            }
            else if (touching)
            {
                a->contacts.erase(b);
                b->contacts.erase(a);
                each(a, [b](BaseComponent* c) { c->OnCollisionExit(b); });
                each(b, [a](BaseComponent* c) { c->OnCollisionExit(a); });
            }
        }
    }
    return tests;
}

const float kStageField = 120.0f; // smaller and more crowded than the first world

// A world whose contact callbacks change it during the pass: they destroy, switch off and on, re-prioritise,
// add and shove objects, and carry riders onto the objects they touch, while walls push boxes. Both worlds draw from the same generator, so
// they do the same deeds for as long as their passes agree.
struct Stage
{
    explicit Stage(uint32_t seed) : random(seed) {}
    std::mt19937 random;
    std::vector<std::string> log;
    std::function<void(Object*)> add;
    std::function<const std::vector<Object*>&()> listed;
    int made = 0;
    size_t detached = 0, landings = 0, woken = 0; // what the callbacks did, for the test to check

    float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }

    Object* Make(Vec2 at, Object* parent);
    // A box with a rider or two; a wall; a ball.
    Object* MakeRoot(Vec2 at)
    {
        Object* root = Make(at, nullptr);
        for (int riders = Chance(60) ? 1 + Chance(30) : 0; riders > 0; --riders)
        {
            Object* rider = Make(Vec2{}, root);
            if (Chance(20))
                Make(Vec2{}, rider);
        }
        return root;
    }
};

// Mischief done from the callbacks, to the partner mostly.
class Mischief : public BaseComponent
{
public:
    explicit Mischief(Stage* stage_) : BaseComponent("Mischief"), stage(stage_) {}
    BaseComponent* Clone() const override { return new Mischief(*this); }
    void OnCollisionEnter(Object* other) override { Act(other); }
    void OnCollisionStay(Object* other) override { Act(other); }

private:
    void Act(Object* other)
    {
        // One draw a callback; most do nothing, and the carrying only where the partner carries a rider.
        const int roll = std::uniform_int_distribution<int>(0, 499)(stage->random);
        const bool carries = !other->parent && !other->children.empty();
        if (roll < 8)
        {
            // A child drops off its parent and lands where its own translation says.
            stage->detached += other->parent != nullptr;
            other->Destroy();
        }
        else if (roll < 10)
            GetOwner()->Destroy();
        else if (roll < 16)
            other->enabled = false;
        else if (roll < 20)
            other->collider->enabled = !other->collider->enabled;
        else if (roll < 30)
            WakeOne();
        else if (roll < 44)
            other->drawPriority = stage->Real(-10, 10);
        else if (roll < 48)
        {
            const Vec2 at = other->GetComponent<Transform>()->GetWorldTranslation(false, false);
            stage->add(stage->MakeRoot(Vec2{at.x + stage->Real(-10, 10), at.y + stage->Real(-10, 10)}));
        }
        else if (roll < 100)
        {
            // A shove, further than a collider's push, of either object of the pair and what it carries.
            Transform* shoved = (roll < 90 ? other : GetOwner())->GetComponent<Transform>();
            shoved->translation.x += stage->Real(-30, 30);
            shoved->translation.y += stage->Real(-30, 30);
        }
        else if (roll < 250 && carries)
        {
            // The partner carried along until its rider lands on this object.
            const Vec2 target = GetOwner()->GetComponent<Transform>()->GetWorldTranslation(false, false);
            const Vec2 rider = other->children[0]->GetComponent<Transform>()->GetWorldTranslation(false, false);
            Transform* carried = other->GetComponent<Transform>();
            carried->translation.x += target.x - rider.x;
            carried->translation.y += target.y - rider.y;
            ++stage->landings;
        }
    }
    // The first object switched off from a random place on: it may lie before rows still to come.
    void WakeOne()
    {
        const std::vector<Object*>& objects = stage->listed();
        const size_t start = std::uniform_int_distribution<size_t>(0, objects.size() - 1)(stage->random);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            Object* woken = objects[(start + i) % objects.size()];
            if (woken->collider && (!woken->enabled || !woken->collider->enabled))
            {
                woken->enabled = woken->collider->enabled = true;
                ++stage->woken;
                return;
            }
        }
    }
    Stage* stage;
};

Object* Stage::Make(Vec2 at, Object* parent)
{
    Object* object = new Object("M" + std::to_string(made++));
    object->drawPriority = Real(-10, 10);
    Transform* transform = new Transform;
    // A rider sits near its parent's edge: its translation is in the parent's scale.
    transform->translation = parent ? Vec2{Real(-0.9f, 0.9f), Real(-0.9f, 0.9f)} : at;
    transform->scale = parent ? Vec2{Real(0.2f, 0.7f), Real(0.2f, 0.7f)} : Vec2{Real(4, 24), Real(4, 24)};
    object->AddComponent(transform);
    object->AddComponent(new ContactLog(&log));
    object->AddComponent(new Mischief(this));
    const bool wall = !parent && Chance(20);
    if (!wall && Chance(parent ? 40 : 90))
    {
        Physics* physics = new Physics;
        physics->velocity = Vec2{Real(-120, 120), Real(-120, 120)};
        object->AddComponent(physics);
        object->AddComponent(new Wander(static_cast<uint32_t>(random()), kStageField));
    }
    if (!wall && Chance(30))
    {
        CircleCollider* circle = new CircleCollider;
        circle->radius = Real(2, 14);
        circle->isTrigger = Chance(10);
        object->AddComponent(circle);
    }
    else
    {
        RectangleCollider* box = new RectangleCollider;
        box->isTrigger = !wall && Chance(5);
        if (wall)
            transform->scale = Chance(50) ? Vec2{Real(40, 160), Real(6, 12)} : Vec2{Real(6, 12), Real(40, 160)};
        object->AddComponent(box);
    }
    if (parent)
    {
        object->parent = parent;
        parent->children.push_back(object);
    }
    return object;
}

// The manager as it was, around the pass that tests every pair.
struct EveryPairManager
{
    std::vector<Object*> objects, pending;

    void Add(Object* object)
    {
        pending.push_back(object);
        for (Object* child : object->children)
            Add(child);
    }
    void Update(float dt)
    {
        while (!pending.empty())
        {
            Object* object = pending.front();
            object->Initialize();
            auto place = std::upper_bound(objects.begin(), objects.end(), object, [](Object* a, Object* b) {
                return a->drawPriority < b->drawPriority;
            });
            objects.insert(place, object);
            pending.erase(pending.begin());
        }
        for (size_t i = 0; i < objects.size();)
        {
            Object* object = objects[i];
            if (object->destroyed)
            {
                object->Exit();
                for (Object* partner : object->contacts)
                    partner->contacts.erase(object);
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
                delete object;
                continue;
            }
            if (object->IsEnabled())
                object->Update(dt);
            ++i;
        }
        CheckEveryPair(objects);
    }
    ~EveryPairManager()
    {
        for (Object* object : objects)
            object->Exit();
        for (Object* object : pending)
            object->Exit();
        for (Object* object : objects)
            delete object;
        for (Object* object : pending)
            delete object;
    }
};

// As drawing sorts the list.
void SortForDrawing(std::vector<Object*>& objects)
{
    std::stable_sort(objects.begin(), objects.end(), [](Object* a, Object* b) { return a->drawPriority < b->drawPriority; });
}

std::vector<std::string> Names(const std::vector<Object*>& objects)
{
    std::vector<std::string> names;
    for (const Object* object : objects)
        names.push_back(object->name);
    return names;
}
}

TEST(ContactPassTest, MatchesTestingEveryPair)
{
    const int count = 300;
    World fast(7, count), reference(7, count);
    ObjectManager manager;
    for (Object* root : fast.roots)
        manager.AddObject(root);
    for (Object* object : reference.all)
        object->Initialize();

    std::mt19937 togglesFast(11), togglesReference(11);
    uint64_t referenceTests = 0;
    size_t contacts = 0, pushes = 0;
    for (int frame = 0; frame < 240; ++frame)
    {
        fast.log.clear();
        reference.log.clear();
        if (frame > 0)
        {
            fast.Toggle(togglesFast);
            reference.Toggle(togglesReference);
        }
        manager.Update(kStep);
        ASSERT_EQ(manager.objects, fast.all) << "one list, in the order of addition";
        for (Object* object : reference.all)
            if (object->IsEnabled())
                object->Update(kStep);
        std::vector<Vec2> beforePass = reference.Places();
        referenceTests += CheckEveryPair(reference.all);
        std::vector<Vec2> afterPass = reference.Places();
        for (size_t i = 0; i < afterPass.size(); ++i)
            pushes += beforePass[i].x != afterPass[i].x || beforePass[i].y != afterPass[i].y;

        ASSERT_EQ(fast.log, reference.log) << "frame " << frame;
        const std::vector<Vec2> a = fast.Places(), b = reference.Places();
        for (size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_EQ(a[i].x, b[i].x) << fast.all[i]->name << " frame " << frame;
            ASSERT_EQ(a[i].y, b[i].y) << fast.all[i]->name << " frame " << frame;
        }
        contacts += reference.log.size();
    }
    // The run must have exercised what it claims to: contacts, and pushes made during the pass.
    EXPECT_GT(contacts, 1000u);
    EXPECT_GT(pushes, 100u);
    EXPECT_LT(manager.narrowPhaseTests * 5, referenceTests) << "the broad phase spares most tests";

    manager.Exit();
    for (Object* object : reference.all)
        object->Exit();
    for (Object* object : reference.all)
        delete object;
}

TEST(ContactPassTest, MatchesTestingEveryPairWhileCallbacksChangeTheWorld)
{
    size_t callbacks = 0, landings = 0, detached = 0, woken = 0, added = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed)
    {
        Stage fastStage(seed), referenceStage(seed);
        ObjectManager manager;
        struct Leave
        {
            ObjectManager& manager;
            ~Leave() { manager.Exit(); }
        } leave{manager};
        EveryPairManager reference;
        fastStage.add = [&manager](Object* object) { manager.AddObject(object); };
        fastStage.listed = [&manager]() -> const std::vector<Object*>& { return manager.objects; };
        referenceStage.add = [&reference](Object* object) { reference.Add(object); };
        referenceStage.listed = [&reference]() -> const std::vector<Object*>& { return reference.objects; };
        for (Stage* stage : {&fastStage, &referenceStage})
            for (int i = 0; i < 30; ++i)
                stage->add(stage->MakeRoot(Vec2{stage->Real(-kStageField, kStageField), stage->Real(-kStageField, kStageField)}));
        const int firstMade = fastStage.made;

        for (int frame = 0; frame < 90; ++frame)
        {
            fastStage.log.clear();
            referenceStage.log.clear();
            manager.Update(kStep);
            reference.Update(kStep);
            ASSERT_EQ(fastStage.log, referenceStage.log) << "seed " << seed << " frame " << frame;
            ASSERT_EQ(Names(manager.objects), Names(reference.objects)) << "seed " << seed << " frame " << frame;
            for (size_t i = 0; i < manager.objects.size(); ++i)
            {
                const Vec2 a = manager.objects[i]->GetComponent<Transform>()->translation;
                const Vec2 b = reference.objects[i]->GetComponent<Transform>()->translation;
                ASSERT_TRUE(a.x == b.x && a.y == b.y) << manager.objects[i]->name << " seed " << seed << " frame " << frame;
            }
            callbacks += referenceStage.log.size();
            SortForDrawing(manager.objects);
            SortForDrawing(reference.objects);
        }
        landings += referenceStage.landings;
        detached += referenceStage.detached;
        woken += referenceStage.woken;
        added += static_cast<size_t>(referenceStage.made - firstMade);
    }
    // The run must have done what it claims to.
    EXPECT_GT(callbacks, 10000u);
    EXPECT_GT(landings, 800u) << "riders carried onto the row's object";
    EXPECT_GT(detached, 50u) << "children destroyed during the pass";
    EXPECT_GT(woken, 90u) << "objects switched on during the pass";
    EXPECT_GT(added, 110u);
}
