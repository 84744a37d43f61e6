// Test worlds for the wall grid: the walls object as the scene import builds it, a box that has just
// taken a Physics step, and boxes for scenes run by an ObjectManager's contact pass, on grids at the
// origin with unit cells (cell (c, r) centred at (c, -r)).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"

namespace R37::Testing
{
using Cells = std::vector<std::pair<int, int>>; // (column, row) of the solid cells

// The walls object as the scene import builds it: a default transform, then the grid.
inline Object* MakeWalls(const Cells& solid, int width = 5, int height = 5)
{
    Object* walls = new Object("TilemapCollider-Walls");
    walls->AddComponent(new Transform());
    TilemapCollider* grid = new TilemapCollider();
    grid->width = width;
    grid->height = height;
    grid->cells.assign(static_cast<size_t>(width * height), 0);
    for (auto [column, row] : solid)
        grid->cells[static_cast<size_t>(row * width + column)] = 7;
    walls->AddComponent(grid);
    return walls;
}

// A box that moved from one centre to another this frame, as Physics leaves it: one step of a second.
inline Object* MakeMover(Vec2 from, Vec2 to, Vec2 size = {1, 1})
{
    Object* mover = new Object("Mover");
    Transform* transform = new Transform();
    transform->translation = from;
    mover->AddComponent(transform);
    Physics* physics = new Physics();
    mover->AddComponent(physics);
    physics->Initialize();
    physics->velocity = Vec2{to.x - from.x, to.y - from.y};
    physics->Update(1.0f);
    physics->velocity = Vec2{(to.x - from.x) * 60, (to.y - from.y) * 60};
    physics->acceleration = Vec2{3, 3};
    RectangleCollider* box = new RectangleCollider();
    box->scaleOffset = size;
    mover->AddComponent(box);
    return mover;
}

// A grid (5 x 5 unless told) and one box that has just moved, both started, outside any scene.
struct WallScene
{
    WallScene(const Cells& solid, Vec2 from, Vec2 to, Vec2 size = {1, 1}, int width = 5, int height = 5)
        : walls(MakeWalls(solid, width, height)), mover(MakeMover(from, to, size))
    {
        walls->Initialize();
        mover->Initialize();
        grid = walls->GetComponent<TilemapCollider>();
    }
    ~WallScene()
    {
        for (Object* object : {walls, mover})
        {
            object->Exit();
            delete object;
        }
    }
    WallScene(const WallScene&) = delete;
    WallScene& operator=(const WallScene&) = delete;

    Transform& MoverTransform() { return *mover->GetComponent<Transform>(); }
    Physics& MoverPhysics() { return *mover->GetComponent<Physics>(); }
    // What the contact pass does for the pair: the test, and the response when they touch.
    bool Pass()
    {
        if (!grid->IsColliding(mover->collider))
            return false;
        grid->OnCollisionEnter(mover);
        return true;
    }

    Object* walls;
    Object* mover;
    TilemapCollider* grid = nullptr;
};

// Whether a box (centre, size) overlaps a solid cell of a grid at the origin with unit cells, by more
// than a hair.
inline bool OverlapsWall(const TilemapCollider& grid, Vec2 center, Vec2 size)
{
    const float hair = 1e-4f;
    for (int row = 0; row < grid.height; ++row)
        for (int column = 0; column < grid.width; ++column)
            if (grid.IsSolidCell(column, row) && center.x + size.x / 2 > column - 0.5f + hair &&
                center.x - size.x / 2 < column + 0.5f - hair && center.y + size.y / 2 > -row - 0.5f + hair &&
                center.y - size.y / 2 < -row + 0.5f - hair)
                return true;
    return false;
}

// An object with only a transform, sorted by this draw priority.
inline Object* MakeObject(const std::string& name, Vec2 translation, float drawPriority)
{
    Object* object = new Object(name);
    Transform* transform = new Transform();
    transform->translation = translation;
    object->AddComponent(transform);
    object->drawPriority = drawPriority;
    return object;
}

// Counts the contacts the walls report.
class WallContacts : public BaseComponent
{
public:
    WallContacts() : BaseComponent("WallContacts") {}
    BaseComponent* Clone() const override { return new WallContacts(*this); }
    void OnCollisionEnter(Object* other) override { count += other->name == "TilemapCollider-Walls"; }
    void OnCollisionStay(Object* other) override { count += other->name == "TilemapCollider-Walls"; }
    int count = 0;
};

// A moving box of size `size` in its own frame; it sorts before the walls (draw priority 1).
inline Object* MakeBox(Vec2 translation, Vec2 velocity, Vec2 size = {1, 1})
{
    Object* box = MakeObject("Box", translation, -1.0f);
    Physics* physics = new Physics();
    physics->velocity = velocity;
    box->AddComponent(physics);
    RectangleCollider* collider = new RectangleCollider();
    collider->scaleOffset = size;
    box->AddComponent(collider);
    box->AddComponent(new WallContacts());
    return box;
}

// Makes the child hang from the parent; adding the parent to a manager adds the child after it.
inline void Adopt(Object* parent, Object* child)
{
    child->parent = parent;
    parent->children.push_back(child);
}

// The names of the objects its own object entered contact with, in order, one space apart.
class EnterLog : public BaseComponent
{
public:
    EnterLog() : BaseComponent("EnterLog") {}
    BaseComponent* Clone() const override { return new EnterLog(*this); }
    void OnCollisionEnter(Object* other) override
    {
        const std::string what = other->name == "TilemapCollider-Walls" ? "Walls" : other->name;
        names += names.empty() ? what : " " + what;
    }
    std::string names;
};

// A box with an enter log, sorted by this draw priority; it rests until RunFrame sets it going.
inline Object* MakeLoggedBox(Vec2 translation, Vec2 size, float drawPriority)
{
    Object* box = MakeBox(translation, {0, 0}, size);
    box->drawPriority = drawPriority;
    box->AddComponent(new EnterLog());
    return box;
}

// Runs the start frame, sets the box going, and runs one frame of dt; returns where the box stands in
// the world.
inline Vec2 RunFrame(ObjectManager& manager, Object* box, Vec2 velocity, float dt)
{
    manager.Update(0.0f);
    box->GetComponent<Physics>()->velocity = velocity;
    manager.Update(dt);
    return box->GetComponent<Transform>()->GetWorldTranslation(false, false);
}

// Where a box ended and what it entered, for failure messages.
inline std::string Where(Vec2 at, const Object* box)
{
    return "ended at " + std::to_string(at.x) + ", " + std::to_string(at.y) + " with enters \"" +
           box->GetComponent<EnterLog>()->names + "\"";
}

// The solid cells of a column, rows 0 to rows - 1.
inline Cells Column(int column, int rows)
{
    Cells cells;
    for (int row = 0; row < rows; ++row)
        cells.push_back({column, row});
    return cells;
}
}
