// TilemapCollider: the wall grid of a scene, built by the scene file import from its "Walls" layer.
// Contact: points sampled along a moving rectangle's outline are tested against the solid cells.
// Response: the rectangle is stopped axis by axis, by comparing its edges before this frame's Physics step
// and now with the rows and columns of the grid, which counts cells from the world origin (the import puts
// it there). A move of a cell or more in a frame (a slow one) is walked in short pieces, each tested the
// same way, so the first wall on the way stops it instead of the box passing through. The walk follows
// the box's motion since its step began: the step, the engine's pushes and wall stops, and its parents'
// own steps. Whatever placed the box since (a teleport, a respawn, a parent set somewhere) is not a move
// through the map.
// Only rectangles take part; circles never touch the walls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/BaseCollider.h"

namespace R37
{
class RectangleCollider;

class TilemapCollider : public BaseCollider
{
public:
    TilemapCollider();
    ~TilemapCollider() override;

    BaseComponent* Clone() const override { return new TilemapCollider(*this); }
    // The base's, then the corner and cell size from the transform (the corner proper comes at the
    // first contact test).
    void Initialize() override;
    void Render() override; // solid cells in view, while the collider debug flag is set
    // Both stop the other object at the walls.
    void OnCollisionEnter(Object* other) override;
    void OnCollisionStay(Object* other) override;

    ColliderType GetColliderType() const override { return ColliderTilemap; }
    float GetRadius() const override { return 0.0f; }
    Vec2 GetScaleOffset() const override { return Vec2{}; }
    // Refreshes corner and cell size, then samples the outline of a moving rectangle.
    bool IsColliding(BaseCollider* other) override;

    // Inside the grid and non-zero; a cell past the end of a short list is free.
    bool IsSolidCell(int column, int row) const;
    // A point on the seam between two solid cells, or on a solid cell's right or lower face, is outside.
    bool IsSolidPoint(Vec2 point) const;

    Vec2 topLeft;            // world position of the grid's top-left corner
    int width = 0;           // cells per row
    int height = 0;          // rows
    Vec2 cellSize{1.0f, 1.0f}; // world size of a cell: the object's world scale
    std::vector<int> cells;  // row after row from the top; non-zero = solid. Critters read it too.

    uint64_t sweepPieces = 0; // pieces that long steps were walked in, ever (tests bound the work by it)

private:
    // A box's edges in world units.
    struct Edges
    {
        float left, right, bottom, top;
    };
    // What the walls judge of a box this frame, in world units: its object's position, its centre before
    // its Physics step and now, its size, where its motion took it (from + delta = end), and whether that
    // is to be walked (long, and not placed).
    struct Travel
    {
        Vec2 world, from, to, size, end, delta;
        bool walk = false;
    };
    // A walked move: where the centre got to and which axes a wall stopped, with what it was walked from.
    struct Walk
    {
        Vec2 from, size, delta, cellSize;
        int width = 0, height = 0;
        Vec2 reached;
        bool stopX = false, stopY = false;
        bool kept = false; // made by a contact test, for the stop that follows it
    };

    void RefreshCorner();
    void StopAtWalls(Object* other);
    Travel TravelOf(const RectangleCollider& box) const;
    // The walk of a long move: the one the contact test just made for this move, or a new one. A long
    // move is walked once a frame, not once to report contact and again to stop it.
    Walk WalkOf(const Travel& travel, bool keep);
    // The sampled outline of a box of this centre and size has a point in a solid cell.
    bool OutlineTouches(Vec2 center, float sw, float sh) const;
    // A box moved by dy (dx) from these edges enters a new row (column) with a solid cell along its extent.
    bool EntersWallRow(const Edges& box, float dy) const;
    bool EntersWallColumn(const Edges& box, float dx) const;
    bool RowHasWall(const Edges& box, int row) const;
    bool ColumnHasWall(const Edges& box, int column) const;
    // A piece of a walk whose leading corner enters a new row and a new column at once: the wall cell at
    // that corner stops the axis that crosses its line second.
    void StopAtCorner(const Edges& box, Vec2 move, bool& blockX, bool& blockY) const;
    // A solid cell among these columns and rows (inclusive).
    bool HasWallIn(int firstColumn, int lastColumn, int firstRow, int lastRow) const;
    // The crossing tests see only the walls an edge enters: an axis whose leading half (from the centre to
    // the leading edge) already overlaps a wall that lies wholly ahead of the centre does not move at all,
    // or a box over a wall's edge would be carried through it. A wall level with the centre is beside the
    // box (or the box is inside it), and one behind the centre is being left: the box goes, as it would in
    // short frames.
    void StopOverWalls(Vec2 from, Vec2 size, Vec2 delta, bool& stopX, bool& stopY) const;
    // Walks a long move of a box's centre in pieces; where the centre ends and which axes a wall stopped.
    Vec2 Sweep(Vec2 from, Vec2 size, Vec2 delta, bool& stopX, bool& stopY);

    Walk lastWalk; // the contact test's walk, kept for the stop that follows it
};
}
