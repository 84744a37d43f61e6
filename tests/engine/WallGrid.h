// Test worlds for the wall grid: the walls object as the scene import builds it, and a box that has just
// taken a Physics step, on grids at the origin with unit cells (cell (c, r) centred at (c, -r)).
#pragma once

#include <utility>
#include <vector>

#include "engine/Object.h"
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
}
