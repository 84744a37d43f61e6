#include "engine/TilemapCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/TileGrid.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"

namespace R37
{
namespace
{
// int() of a float, truncating toward zero, but defined for every input: data with a zero cell size or a
// far-off box gives infinities, which a plain conversion turns into undefined behaviour.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double limit = 2.0e9;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// The sample indices 1..count whose points (start + direction * i * step along one axis) can land on the
// grid's extent [low, high]: one more on either side for rounding; the point test rejects the rest. Keeps
// a huge box against small cells from sampling millions of points off the grid.
void SampleRange(float start, float direction, float step, int count, float low, float high, int& first,
                 int& last)
{
    double a = (static_cast<double>(low) - start) * direction / step;
    double b = (static_cast<double>(high) - start) * direction / step;
    first = std::max(1, TruncateToInt(std::floor(std::min(a, b))) - 1);
    last = std::min(count, TruncateToInt(std::ceil(std::max(a, b))) + 1);
}

// A long move is walked in pieces of at most this share of a cell, so it stops about as close to a wall
// as a walk of short frames does.
constexpr int kPiecesPerCell = 16;

// A move of a cell or more on either axis may pass a wall between its ends; a shorter one cannot. A move
// that is not finite is left to the short test.
bool IsLongMove(Vec2 delta, Vec2 cell)
{
    return std::isfinite(delta.x) && std::isfinite(delta.y) &&
           (std::fabs(delta.x) >= cell.x || std::fabs(delta.y) >= cell.y);
}

// Narrows [begin, end] to the times t at which a box (centre, size) moved by t * move overlaps
// [low, high] along one axis; leaves begin past end when it never does.
void ClipToSpan(float center, float size, float move, double low, double high, double& begin, double& end)
{
    const double lowEdge = center - std::fabs(size) / 2.0, highEdge = center + std::fabs(size) / 2.0;
    if (move == 0.0f)
    {
        if (highEdge < low || lowEdge > high)
            end = -1.0;
        return;
    }
    const double a = (low - highEdge) / move, b = (high - lowEdge) / move;
    begin = std::max(begin, std::min(a, b));
    end = std::min(end, std::max(a, b));
}

// The share (0, 1] of a move at which a cell index of a moving edge first changes: the crossing test's
// own lines, found by halving, so its truncations need no inverse.
template <typename CellIndex>
double ShareBeforeChange(CellIndex index, float edge, float move)
{
    const int start = index(edge);
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 24; ++i)
    {
        const double middle = (low + high) / 2.0;
        (index(static_cast<float>(edge + move * middle)) != start ? high : low) = middle;
    }
    return high;
}

bool Same(Vec2 a, Vec2 b)
{
    return a.x == b.x && a.y == b.y;
}

// The cells along one axis, counted from the world origin (cell k spans (k - 0.5) to (k + 0.5) cells),
// that the open span (low, high) overlaps, within a row of `count`; false when there are none.
bool CellsOverlapped(float low, float high, float cell, int count, int& first, int& last)
{
    first = std::max(0, TruncateToInt(std::floor(static_cast<double>(low) / cell - 0.5)) + 1);
    last = std::min(count - 1, TruncateToInt(std::ceil(static_cast<double>(high) / cell + 0.5)) - 1);
    return first <= last;
}

// The cells along one axis (counted as above) that lie wholly ahead of a box's centre moving towards its
// leading edge `lead`, and overlap the box by more than a touch; false when there are none. A cell level
// with the centre is beside the box, or the box is inside it: neither is in its way.
bool CellsAhead(float center, float lead, float cell, int count, int& first, int& last)
{
    const double c = static_cast<double>(center) / cell, l = static_cast<double>(lead) / cell;
    if (lead > center)
    {
        first = std::max(0, TruncateToInt(std::ceil(c + 0.5)));
        last = std::min(count - 1, TruncateToInt(std::ceil(l + 0.5)) - 1);
    }
    else
    {
        first = std::max(0, TruncateToInt(std::floor(l - 0.5)) + 1);
        last = std::min(count - 1, TruncateToInt(std::floor(c - 0.5)));
    }
    return first <= last;
}

// Whether what moved the box's parents since its step was motion: every transform up its chain belongs
// to an object whose Physics stands where it moved. A parent without Physics moves only by being placed
// (a script, an animation, a teleport).
bool CarriedByMotion(const Transform& moved)
{
    for (const Transform* link = moved.GetParentTransform(); link; link = link->GetParentTransform())
    {
        const Object* owner = link->GetOwner();
        const Physics* physics = owner ? owner->GetComponent<Physics>() : nullptr;
        if (!physics || !physics->StandsWhereMoved())
            return false;
    }
    return true;
}
}

TilemapCollider::TilemapCollider() : BaseCollider("TilemapCollider") {}

TilemapCollider::~TilemapCollider() = default;

void TilemapCollider::Initialize()
{
    BaseCollider::Initialize();
    if (!transform)
        return;
    topLeft = transform->GetWorldTranslation(false, false);
    cellSize = transform->GetWorldScale();
}

void TilemapCollider::RefreshCorner()
{
    if (!transform)
        return;
    const TileGrid grid = TileGrid::Of(*transform, width, height);
    topLeft = grid.topLeft;
    cellSize = grid.cellSize;
}

bool TilemapCollider::IsSolidCell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= width || row >= height)
        return false;
    size_t index = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
    return index < cells.size() && cells[index] != 0;
}

bool TilemapCollider::IsSolidPoint(Vec2 point) const
{
    const float cw = cellSize.x, ch = cellSize.y;
    if (cw <= 0.0f || ch <= 0.0f)
        return false;
    const float left = topLeft.x, top = topLeft.y;
    if (point.x < left || point.x > left + width * cw || point.y > top || point.y < top - height * ch)
        return false;
    const float dx = point.x - left;
    const float dy = point.y - top;
    const int column = TruncateToInt(dx / cw);
    const int row = TruncateToInt(dy / -ch);
    // On a grid line the cell before the line owns it: seams between walls and the right and lower faces
    // of a wall are not inside.
    if (dx == column * cw && IsSolidCell(column - 1, row))
        return false;
    if (dy == -row * ch && IsSolidCell(column, row - 1))
        return false;
    return IsSolidCell(column, row);
}

bool TilemapCollider::IsColliding(BaseCollider* other)
{
    RefreshCorner();
    if (!other || other->GetColliderType() != ColliderRectangle)
        return false;
    // The rectangle type is RectangleCollider's alone.
    const RectangleCollider* box = static_cast<const RectangleCollider*>(other);
    if (!transform || !box->physics || !box->transform)
        return false;
    if (cellSize.x <= 0.0f || cellSize.y <= 0.0f)
        return false;

    const Travel travel = TravelOf(*box);
    // A resting box never touches the walls: it was stopped before it could get in. One that has a long
    // way to walk this frame is not resting, whatever a push left of its velocity.
    const Vec2 velocity = box->physics->velocity;
    if (velocity.x == 0.0f && velocity.y == 0.0f && !travel.walk)
        return false;
    if (OutlineTouches(travel.to, travel.size.x, travel.size.y))
        return true;
    // A long step also touches the walls it would pass on the way.
    if (!travel.walk)
        return false;
    const Walk walk = WalkOf(travel, true);
    return walk.stopX || walk.stopY;
}

TilemapCollider::Travel TilemapCollider::TravelOf(const RectangleCollider& box) const
{
    const Transform& moved = *box.transform;
    const Physics& physics = *box.physics;
    const Vec2 offset = box.translationOffset;
    const Vec2 scale = moved.GetWorldScale();
    Travel travel;
    travel.world = moved.GetWorldTranslation(false, false);
    travel.from = Vec2{physics.stepStart.x + offset.x, physics.stepStart.y + offset.y};
    travel.to = Vec2{travel.world.x + offset.x, travel.world.y + offset.y};
    travel.size = Vec2{box.scaleOffset.x * scale.x, box.scaleOffset.y * scale.y};
    travel.end = travel.to;
    // Only a box that stepped this frame is walked, and only while nothing has placed it since (a
    // teleport, a respawn): a push or a wall stop is part of its motion. A box that did not move by itself
    // is resting, wherever its parents take it.
    const bool stepped = physics.step.x != 0.0f || physics.step.y != 0.0f;
    if (!physics.SteppedThisFrame() || !physics.StandsWhereMoved() || !stepped)
        return travel;
    // Where its parents moved it after its step: when they moved by their own steps, that is its path
    // too; when one was placed, its own motion is walked where it took place and lands where they went.
    if (!Same(travel.world, physics.stepEnd) && !CarriedByMotion(moved))
        travel.end = Vec2{physics.stepEnd.x + offset.x, physics.stepEnd.y + offset.y};
    travel.delta = Vec2{travel.end.x - travel.from.x, travel.end.y - travel.from.y};
    travel.walk = IsLongMove(travel.delta, cellSize);
    return travel;
}

TilemapCollider::Walk TilemapCollider::WalkOf(const Travel& travel, bool keep)
{
    Walk& last = lastWalk;
    if (last.kept && Same(last.from, travel.from) && Same(last.size, travel.size) && Same(last.delta, travel.delta) &&
        Same(last.cellSize, cellSize) && last.width == width && last.height == height)
    {
        last.kept = keep;
        return last;
    }
    Walk walk{travel.from, travel.size, travel.delta, cellSize, width, height, Vec2{}, false, false, keep};
    walk.reached = Sweep(travel.from, travel.size, travel.delta, walk.stopX, walk.stopY);
    last = walk;
    return walk;
}

bool TilemapCollider::OutlineTouches(Vec2 c, float sw, float sh) const
{
    const float cw = cellSize.x, ch = cellSize.y;
    const int across = TruncateToInt(sw / cw);
    const int down = TruncateToInt(sh / ch);
    const float gridLeft = topLeft.x, gridRight = topLeft.x + width * cw;
    const float gridTop = topLeft.y, gridBottom = topLeft.y - height * ch;
    int first = 0, last = 0;

    // Top edge, left to right.
    if (IsSolidPoint(Vec2{c.x - sw / 2, c.y + sh / 2}))
        return true;
    SampleRange(c.x - sw / 2, 1.0f, cw, across, gridLeft, gridRight, first, last);
    for (int i = first; i <= last; ++i)
        if (IsSolidPoint(Vec2{c.x + (i * cw - sw / 2), c.y + sh / 2}))
            return true;
    // Right edge, downwards.
    if (IsSolidPoint(Vec2{c.x + sw / 2, c.y + sh / 2}))
        return true;
    SampleRange(c.y + sh / 2, -1.0f, ch, down, gridBottom, gridTop, first, last);
    for (int i = first; i <= last; ++i)
        if (IsSolidPoint(Vec2{c.x + sw / 2, c.y + (sh / 2 - i * ch)}))
            return true;
    // Bottom edge, right to left.
    if (IsSolidPoint(Vec2{c.x + sw / 2, c.y - sh / 2}))
        return true;
    SampleRange(c.x + sw / 2, -1.0f, cw, across, gridLeft, gridRight, first, last);
    for (int i = first; i <= last; ++i)
        if (IsSolidPoint(Vec2{c.x + (sw / 2 - i * cw), c.y - sh / 2}))
            return true;
    // Left edge, upwards.
    if (IsSolidPoint(Vec2{c.x - sw / 2, c.y - sh / 2}))
        return true;
    SampleRange(c.y - sh / 2, 1.0f, ch, down, gridBottom, gridTop, first, last);
    for (int i = first; i <= last; ++i)
        if (IsSolidPoint(Vec2{c.x - sw / 2, c.y + (i * ch - sh / 2)}))
            return true;
    return false;
}

void TilemapCollider::OnCollisionEnter(Object* other)
{
    StopAtWalls(other);
}

void TilemapCollider::OnCollisionStay(Object* other)
{
    StopAtWalls(other);
}

void TilemapCollider::StopAtWalls(Object* other)
{
    if (!other || isTrigger || !transform)
        return;
    // Only a box can be stopped: its offsets are what the edges are made of.
    RectangleCollider* box = dynamic_cast<RectangleCollider*>(other->GetComponent<BaseCollider>());
    if (!box || box->isTrigger || !box->transform || !box->physics)
        return;
    if (cellSize.x <= 0.0f || cellSize.y <= 0.0f)
        return;
    Transform& moved = *box->transform;
    Physics& physics = *box->physics;

    const Travel travel = TravelOf(*box);
    const Vec2 before = moved.translation;
    bool stopX = false, stopY = false;
    if (travel.walk)
    {
        const Walk walk = WalkOf(travel, false);
        stopX = walk.stopX;
        stopY = walk.stopY;
        // A stopped axis goes back by what the walk fell short of its end, in the box's own units (a
        // parent's scale or a screen-based axis stretches them), in doubles: a step from far away is large
        // beside where it stops. Where its translation cannot move the box, it stays.
        const Vec2 perUnit = moved.GetTranslationScale();
        auto back = [](float& translation, float reached, float end, float perUnit) {
            if (perUnit != 0.0f && std::isfinite(perUnit))
                translation = static_cast<float>(translation + (static_cast<double>(reached) - end) / perUnit);
        };
        if (stopX)
            back(moved.translation.x, walk.reached.x, travel.end.x, perUnit.x);
        if (stopY)
            back(moved.translation.y, walk.reached.y, travel.end.y, perUnit.y);
    }
    else
    {
        // Each axis stops only when its leading edge entered a new row or column this frame, and goes back
        // to where it was; the horizontal scan uses the previous vertical extent whatever the vertical
        // step decided.
        const Vec2 q = travel.from, s = travel.size;
        const Edges previous{q.x - s.x / 2, q.x + s.x / 2, q.y - s.y / 2, q.y + s.y / 2};
        stopY = EntersWallRow(previous, travel.to.y - q.y);
        stopX = EntersWallColumn(previous, travel.to.x - q.x);
        if (stopX)
            moved.translation.x = physics.previousTranslation.x;
        if (stopY)
            moved.translation.y = physics.previousTranslation.y;
    }

    if (stopX)
        physics.velocity.x = 0.0f;
    if (stopY)
        physics.velocity.y = 0.0f;
    // Cleared whether or not the walls stopped it: the mover sets it again every frame.
    physics.acceleration = Vec2{};
    moved.isDirty = true;
    physics.FollowResponse(before, travel.world);
}

// The bounds keep the literal 0.5 of the original formula: with the import's unit cells it is half a cell.
bool TilemapCollider::RowHasWall(const Edges& box, int row) const
{
    const float cw = cellSize.x;
    if (row < 0 || row >= height)
        return false;
    for (int column = std::max(0, TruncateToInt((cw / 2 + box.left) / cw));
         column < width && column <= (box.right + 0.5f) / cw; ++column)
        if (IsSolidCell(column, row))
            return true;
    return false;
}

bool TilemapCollider::ColumnHasWall(const Edges& box, int column) const
{
    const float ch = cellSize.y;
    if (column < 0 || column >= width)
        return false;
    for (int row = std::max(0, TruncateToInt((box.top - ch / 2) / -ch));
         row < height && row <= -(box.bottom - 0.5f) / ch; ++row)
        if (IsSolidCell(column, row))
            return true;
    return false;
}

bool TilemapCollider::EntersWallRow(const Edges& box, float dy) const
{
    const float ch = cellSize.y;
    if (dy > 0.0f)
    {
        const int row0 = TruncateToInt((box.top - ch / 2) / -ch);
        const int row1 = TruncateToInt((box.top + dy - ch / 2) / -ch);
        return row1 < row0 && RowHasWall(box, row0 - 1);
    }
    if (dy < 0.0f)
    {
        const int row0 = TruncateToInt((box.bottom - ch / 2) / -ch);
        const int row1 = TruncateToInt((box.bottom + dy - ch / 2) / -ch);
        return row1 > row0 && RowHasWall(box, row0 + 1);
    }
    return false;
}

bool TilemapCollider::EntersWallColumn(const Edges& box, float dx) const
{
    const float cw = cellSize.x;
    if (dx > 0.0f)
    {
        const int column0 = TruncateToInt((cw / 2 + box.right) / cw);
        const int column1 = TruncateToInt((cw / 2 + box.right + dx) / cw);
        return column1 > column0 && ColumnHasWall(box, column0 + 1);
    }
    if (dx < 0.0f)
    {
        const int column0 = TruncateToInt((cw / 2 + box.left) / cw);
        const int column1 = TruncateToInt((cw / 2 + box.left + dx) / cw);
        return column1 < column0 && ColumnHasWall(box, column0 - 1);
    }
    return false;
}

void TilemapCollider::StopAtCorner(const Edges& box, Vec2 move, bool& blockX, bool& blockY) const
{
    const float cw = cellSize.x, ch = cellSize.y;
    // The crossing tests' own column and row of an edge.
    auto column = [cw](float x) { return TruncateToInt((cw / 2 + x) / cw); };
    auto row = [ch](float y) { return TruncateToInt((y - ch / 2) / -ch); };
    const float xEdge = move.x > 0.0f ? box.right : box.left;
    const float yEdge = move.y > 0.0f ? box.top : box.bottom;
    if (move.x == 0.0f || move.y == 0.0f || column(xEdge + move.x) == column(xEdge) ||
        row(yEdge + move.y) == row(yEdge))
        return;
    // The second scans along where the first has gone.
    if (ShareBeforeChange(column, xEdge, move.x) <= ShareBeforeChange(row, yEdge, move.y))
        blockY = EntersWallRow(Edges{box.left + move.x, box.right + move.x, box.bottom, box.top}, move.y);
    else
        blockX = EntersWallColumn(Edges{box.left, box.right, box.bottom + move.y, box.top + move.y}, move.x);
}

bool TilemapCollider::HasWallIn(int firstColumn, int lastColumn, int firstRow, int lastRow) const
{
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            if (IsSolidCell(column, row))
                return true;
    return false;
}

void TilemapCollider::StopOverWalls(Vec2 from, Vec2 size, Vec2 delta, bool& stopX, bool& stopY) const
{
    const float halfX = std::fabs(size.x) / 2, halfY = std::fabs(size.y) / 2;
    const float cw = cellSize.x, ch = cellSize.y;
    // Rows run downwards: the y axis is turned over to count them like columns.
    int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    if (delta.x != 0.0f && CellsOverlapped(-(from.y + halfY), -(from.y - halfY), ch, height, firstRow, lastRow) &&
        CellsAhead(from.x, delta.x > 0.0f ? from.x + halfX : from.x - halfX, cw, width, firstColumn, lastColumn))
        stopX = HasWallIn(firstColumn, lastColumn, firstRow, lastRow);
    if (delta.y != 0.0f && CellsOverlapped(from.x - halfX, from.x + halfX, cw, width, firstColumn, lastColumn) &&
        CellsAhead(-from.y, delta.y > 0.0f ? -(from.y + halfY) : -(from.y - halfY), ch, height, firstRow, lastRow))
        stopY = HasWallIn(firstColumn, lastColumn, firstRow, lastRow);
}

Vec2 TilemapCollider::Sweep(Vec2 from, Vec2 size, Vec2 delta, bool& stopX, bool& stopY)
{
    const float cw = cellSize.x, ch = cellSize.y;
    stopX = stopY = false;
    StopOverWalls(from, size, delta, stopX, stopY);
    // Only the stretch of the move that brings the box within two cells of the grid can meet a wall.
    double begin = 0.0, end = 1.0;
    ClipToSpan(from.x, size.x, delta.x, -2.5 * cw, (width + 1.5) * cw, begin, end);
    ClipToSpan(from.y, size.y, delta.y, -(height + 1.5) * ch, 2.5 * ch, begin, end);
    Vec2 at{stopX ? from.x : from.x + delta.x, stopY ? from.y : from.y + delta.y};
    if (begin > end || (stopX && stopY))
        return at;

    const double cells = std::max(std::fabs(delta.x) / cw, std::fabs(delta.y) / ch) * (end - begin);
    const int pieces = TruncateToInt(cells * kPiecesPerCell) + 1;
    // A box over a wall starts there, within the grid's reach: begin is 0 for it.
    at = Vec2{stopX ? from.x : static_cast<float>(from.x + delta.x * begin),
              stopY ? from.y : static_cast<float>(from.y + delta.y * begin)};
    for (int i = 1; i <= pieces && !(stopX && stopY); ++i)
    {
        const double t = begin + (end - begin) * i / pieces;
        const Vec2 next{static_cast<float>(from.x + delta.x * t), static_cast<float>(from.y + delta.y * t)};
        const Edges box{at.x - size.x / 2, at.x + size.x / 2, at.y - size.y / 2, at.y + size.y / 2};
        const Vec2 move{next.x - at.x, next.y - at.y};
        ++sweepPieces;
        bool blockY = !stopY && EntersWallRow(box, move.y);
        bool blockX = !stopX && EntersWallColumn(box, move.x);
        // Each scan runs along the other axis's extent before the piece, so a corner that enters a wall's
        // row and column at once would meet neither.
        if (!stopX && !stopY && !blockX && !blockY)
            StopAtCorner(box, move, blockX, blockY);
        stopX = stopX || blockX;
        stopY = stopY || blockY;
        if (!stopX)
            at.x = next.x;
        if (!stopY)
            at.y = next.y;
    }
    // Past the grid nothing stops it: a free axis ends where the frame took it.
    if (!stopX)
        at.x = from.x + delta.x;
    if (!stopY)
        at.y = from.y + delta.y;
    return at;
}

void TilemapCollider::Render()
{
    if (!debugDraw || !transform)
        return;
    GraphicsSystem* graphics = GraphicsSystem::ForDebugDrawing();
    if (!graphics)
        return;
    const float cw = cellSize.x, ch = cellSize.y;
    const Camera& camera = graphics->camera;
    // The view in world units; without unit scaling the camera shows the window's pixels as they are.
    const float scale = (camera.useUnitSize ? camera.UnitScale() : 1.0f) * camera.zoom;
    if (cw <= 0.0f || ch <= 0.0f || !(scale > 0.0f) || camera.windowSize.x <= 0.0f || camera.windowSize.y <= 0.0f)
        return;
    const Vec2 view{camera.windowSize.x / scale, camera.windowSize.y / scale};
    const float m = camera.position.x - topLeft.x - view.x / 2;
    const float u = camera.position.y - topLeft.y + view.y / 2;
    const int firstColumn = std::max(0, TruncateToInt(m / cw - 0.5f));
    const int endColumn = std::min(width, TruncateToInt((m + view.x) / cw + 1.5f));
    const int firstRow = std::max(0, TruncateToInt(u / -ch - 0.5));
    const int endRow = std::min(height, TruncateToInt((u - view.y) / -ch + 1.5f));

    for (int row = firstRow; row < endRow; ++row)
        for (int column = firstColumn; column < endColumn; ++column)
        {
            if (!IsSolidCell(column, row))
                continue;
            const Vec2 center{topLeft.x + (column + 0.5f) * cw, topLeft.y - (row + 0.5f) * ch};
            graphics->DrawRectangle(center, cellSize, 0.0f);
            graphics->DrawCircle(center, cw / 2);
        }
}
}
