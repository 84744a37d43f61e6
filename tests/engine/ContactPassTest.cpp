// The contact pass with its broad phase against the pass it replaced, which tested every pair: a few
// hundred random movers (circles, pushing rectangles, triggers, static walls, a huge wall, children riding
// on parents, the tile-map grid) switched on and off at random must see the same callbacks in the same
// order and end every frame in the same places.
#include <cstdint>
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
    explicit Wander(uint32_t seed) : BaseComponent("Wander"), random(seed) {}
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
        if (std::fabs(transform->translation.x) > kField)
            physics->velocity.x = transform->translation.x > 0 ? -std::fabs(physics->velocity.x) : std::fabs(physics->velocity.x);
        if (std::fabs(transform->translation.y) > kField)
            physics->velocity.y = transform->translation.y > 0 ? -std::fabs(physics->velocity.y) : std::fabs(physics->velocity.y);
    }

private:
    float Speed() { return std::uniform_real_distribution<float>(-120.0f, 120.0f)(random); }
    std::mt19937 random;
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
