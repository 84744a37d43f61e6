#include "engine/TilemapCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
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

// Where the box's centre stood before this frame's step. Physics records the previous translation in the
// object's own frame: without a parent that is the world; a child's previous centre is its world centre
// less the step it took this frame.
Vec2 PreviousCenter(const RectangleCollider& box, Vec2 center)
{
    const Transform& moved = *box.transform;
    const Vec2 previous = box.physics->previousTranslation;
    if (moved.GetParentTransform())
        return Vec2{center.x - (moved.translation.x - previous.x), center.y - (moved.translation.y - previous.y)};
    return Vec2{previous.x + box.translationOffset.x, previous.y + box.translationOffset.y};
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
    cellSize = transform->GetWorldScale();
    Vec2 center = transform->GetWorldTranslation(false, false);
    topLeft = Vec2{center.x - cellSize.x / 2, center.y + cellSize.y / 2};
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
    // A resting box never touches the walls: it was stopped before it could get in.
    const Vec2 velocity = box->physics->velocity;
    if (velocity.x == 0.0f && velocity.y == 0.0f)
        return false;
    if (cellSize.x <= 0.0f || cellSize.y <= 0.0f)
        return false;

    const Vec2 world = box->transform->GetWorldTranslation(false, false);
    const Vec2 scale = box->transform->GetWorldScale();
    const Vec2 c{world.x + box->translationOffset.x, world.y + box->translationOffset.y};
    const float sw = box->scaleOffset.x * scale.x;
    const float sh = box->scaleOffset.y * scale.y;
    if (OutlineTouches(c, sw, sh))
        return true;
    // A long move also touches the walls it would pass on the way.
    const Vec2 q = PreviousCenter(*box, c);
    const Vec2 delta{c.x - q.x, c.y - q.y};
    if (!IsLongMove(delta, cellSize))
        return false;
    bool stopX = false, stopY = false;
    Sweep(q, Vec2{sw, sh}, delta, stopX, stopY);
    return stopX || stopY;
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

    const Vec2 world = moved.GetWorldTranslation(false, false);
    const Vec2 scale = moved.GetWorldScale();
    const Vec2 c{world.x + box->translationOffset.x, world.y + box->translationOffset.y};
    const Vec2 q = PreviousCenter(*box, c);
    const Vec2 s{box->scaleOffset.x * scale.x, box->scaleOffset.y * scale.y};
    const Vec2 delta{c.x - q.x, c.y - q.y};
    bool stopX = false, stopY = false;
    // Where the stopped axes end, as a step from the previous centre.
    Vec2 kept;
    if (IsLongMove(delta, cellSize))
    {
        const Vec2 reached = Sweep(q, s, delta, stopX, stopY);
        kept = Vec2{reached.x - q.x, reached.y - q.y};
    }
    else
    {
        // Each axis stops only when its leading edge entered a new row or column this frame; the
        // horizontal scan uses the previous vertical extent whatever the vertical step decided.
        const Edges previous{q.x - s.x / 2, q.x + s.x / 2, q.y - s.y / 2, q.y + s.y / 2};
        stopY = EntersWallRow(previous, delta.y);
        stopX = EntersWallColumn(previous, delta.x);
    }

    // A stopped axis goes back to where it was, or as far as a long move got; the other keeps this
    // frame's move.
    if (stopX)
    {
        moved.translation.x = physics.previousTranslation.x + kept.x;
        physics.velocity.x = 0.0f;
    }
    if (stopY)
    {
        moved.translation.y = physics.previousTranslation.y + kept.y;
        physics.velocity.y = 0.0f;
    }
    // Cleared whether or not the walls stopped it: the mover sets it again every frame.
    physics.acceleration = Vec2{};
    moved.isDirty = true;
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

Vec2 TilemapCollider::Sweep(Vec2 from, Vec2 size, Vec2 delta, bool& stopX, bool& stopY) const
{
    const float cw = cellSize.x, ch = cellSize.y;
    stopX = stopY = false;
    // Only the stretch of the move that brings the box within two cells of the grid can meet a wall.
    double begin = 0.0, end = 1.0;
    ClipToSpan(from.x, size.x, delta.x, -2.5 * cw, (width + 1.5) * cw, begin, end);
    ClipToSpan(from.y, size.y, delta.y, -(height + 1.5) * ch, 2.5 * ch, begin, end);
    Vec2 at{from.x + delta.x, from.y + delta.y};
    if (begin > end)
        return at;

    const double cells = std::max(std::fabs(delta.x) / cw, std::fabs(delta.y) / ch) * (end - begin);
    const int pieces = TruncateToInt(cells * kPiecesPerCell) + 1;
    at = Vec2{static_cast<float>(from.x + delta.x * begin), static_cast<float>(from.y + delta.y * begin)};
    for (int i = 1; i <= pieces && !(stopX && stopY); ++i)
    {
        const double t = begin + (end - begin) * i / pieces;
        const Vec2 next{static_cast<float>(from.x + delta.x * t), static_cast<float>(from.y + delta.y * t)};
        const Edges box{at.x - size.x / 2, at.x + size.x / 2, at.y - size.y / 2, at.y + size.y / 2};
        const bool blockY = !stopY && EntersWallRow(box, next.y - at.y);
        const bool blockX = !stopX && EntersWallColumn(box, next.x - at.x);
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
