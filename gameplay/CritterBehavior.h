// CritterBehavior: what worms and squirrels share: a life timer, a wait-or-move state, the target they
// walk to, the choice of a free neighbouring tile and the distance to the player.
// Tiles come from the first TilemapCollider of "TilemapCollider-Walls" in the current scene: a position
// (x, y) lies in column trunc((x + cw/2) / cw) and row trunc((y - ch/2) / -ch), rows growing downwards,
// and a tile goes back to the world as (column, -row) whatever the cell size (the import uses 1 x 1).
// Neighbours are numbered 0 to 7: (-1,-1) (-1,0) (-1,+1) (0,-1) (0,+1) (+1,-1) (+1,0) (+1,+1) as
// (column, row) offsets; bit n of a mask stands for neighbour n.
#pragma once

#include <cstdint>
#include <string>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class TilemapCollider;

class CritterBehavior : public BaseBehavior
{
public:
    enum State : int
    {
        Waiting = 0,
        Moving = 1
    };

    explicit CritterBehavior(const std::string& componentName) : BaseBehavior(componentName) {}
    ~CritterBehavior() override = 0;

    void DrawImGui() override; // "Target Position"

    // Bit n set when neighbour n of the critter's tile is free: off the grid or an empty cell.
    // 255 without walls.
    uint8_t GetFreeNeighbours() const;
    // Draws one free neighbour and a point near its centre (without walls: a point near the old target).
    // Keeps the target when every neighbour is a wall.
    void PickNewTarget();
    // Infinite without a "Player" (or without Transforms): nobody is near to watch.
    float DistanceToPlayer() const;

    // The walls of the current scene, or null.
    static TilemapCollider* FindWalls();
    // The tile of a position; false when it lies outside the grid (the tile is set all the same).
    static bool TileOf(const TilemapCollider& walls, Vec2 position, int& column, int& row);
    static uint8_t FreeNeighbours(const TilemapCollider* walls, Vec2 position);
    static constexpr int kNeighbourOffsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                    {0, 1},   {1, -1}, {1, 0},  {1, 1}};

    float lifeTimer = 20.0f; // seconds; at 0 or below the critter leaves once the player is far
    int state = Waiting;
    float waitTimer = 0.0f;  // 0: a new critter picks its first target at its first update
    Vec2 target;

protected:
    // The shared first step of every update: the life timer, and leaving once the player is 20 away.
    void Age(float dt);
    // One step of moveSpeed * dt towards the target; returns the distance before the step.
    float StepTowardsTarget(float moveSpeed, float dt);
    // The frames of the SpriteAnimator: walking (1 to 5) or resting (0).
    void AnimateWalking();
    void AnimateResting();
    Vec2 Position() const;
};

inline CritterBehavior::~CritterBehavior() = default;
}
