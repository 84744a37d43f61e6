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
    const float cw = cellSize.x, ch = cellSize.y;
    if (cw <= 0.0f || ch <= 0.0f)
        return false;

    const Vec2 world = box->transform->GetWorldTranslation(false, false);
    const Vec2 scale = box->transform->GetWorldScale();
    const Vec2 c{world.x + box->translationOffset.x, world.y + box->translationOffset.y};
    const float sw = box->scaleOffset.x * scale.x;
    const float sh = box->scaleOffset.y * scale.y;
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
    const float cw = cellSize.x, ch = cellSize.y;
    if (cw <= 0.0f || ch <= 0.0f)
        return;
    Transform& moved = *box->transform;
    Physics& physics = *box->physics;

    // Physics records the previous translation in the object's own frame. Without a parent that is the
    // world; a child's previous centre is its world centre less the step it took this frame.
    const Vec2 world = moved.GetWorldTranslation(false, false);
    const Vec2 scale = moved.GetWorldScale();
    const Vec2 offset = box->translationOffset;
    const Vec2 c{world.x + offset.x, world.y + offset.y};
    Vec2 q{physics.previousTranslation.x + offset.x, physics.previousTranslation.y + offset.y};
    if (moved.GetParentTransform())
        q = Vec2{c.x - (moved.translation.x - physics.previousTranslation.x),
                 c.y - (moved.translation.y - physics.previousTranslation.y)};
    const Vec2 s{box->scaleOffset.x * scale.x, box->scaleOffset.y * scale.y};
    const float prevLeft = q.x - s.x / 2, prevRight = q.x + s.x / 2;
    const float prevBottom = q.y - s.y / 2, prevTop = q.y + s.y / 2;
    const Vec2 delta{c.x - q.x, c.y - q.y};
    bool revertX = false, revertY = false;

    // A row of the previous horizontal extent, scanned for a wall. The bounds keep the literal 0.5 of
    // the original formula: with the import's unit cells it is half a cell.
    auto rowHasWall = [&](int row) {
        if (row < 0 || row >= height)
            return false;
        for (int column = std::max(0, TruncateToInt((cw / 2 + prevLeft) / cw));
             column < width && column <= (prevRight + 0.5f) / cw; ++column)
            if (IsSolidCell(column, row))
                return true;
        return false;
    };
    auto columnHasWall = [&](int column) {
        if (column < 0 || column >= width)
            return false;
        for (int row = std::max(0, TruncateToInt((prevTop - ch / 2) / -ch));
             row < height && row <= -(prevBottom - 0.5f) / ch; ++row)
            if (IsSolidCell(column, row))
                return true;
        return false;
    };

    // Each axis stops only when its leading edge entered a new row or column this frame.
    if (delta.y > 0.0f)
    {
        int row0 = TruncateToInt((prevTop - ch / 2) / -ch);
        int row1 = TruncateToInt((prevTop + delta.y - ch / 2) / -ch);
        revertY = row1 < row0 && rowHasWall(row0 - 1);
    }
    else if (delta.y < 0.0f)
    {
        int row0 = TruncateToInt((prevBottom - ch / 2) / -ch);
        int row1 = TruncateToInt((prevBottom + delta.y - ch / 2) / -ch);
        revertY = row1 > row0 && rowHasWall(row0 + 1);
    }
    if (delta.x > 0.0f)
    {
        int column0 = TruncateToInt((cw / 2 + prevRight) / cw);
        int column1 = TruncateToInt((cw / 2 + prevRight + delta.x) / cw);
        revertX = column1 > column0 && columnHasWall(column0 + 1);
    }
    else if (delta.x < 0.0f)
    {
        int column0 = TruncateToInt((cw / 2 + prevLeft) / cw);
        int column1 = TruncateToInt((cw / 2 + prevLeft + delta.x) / cw);
        revertX = column1 < column0 && columnHasWall(column0 - 1);
    }

    // A stopped axis goes back to where it was; the other keeps this frame's move.
    if (revertX)
    {
        moved.translation.x = physics.previousTranslation.x;
        physics.velocity.x = 0.0f;
    }
    if (revertY)
    {
        moved.translation.y = physics.previousTranslation.y;
        physics.velocity.y = 0.0f;
    }
    // Cleared whether or not the walls stopped it: the mover sets it again every frame.
    physics.acceleration = Vec2{};
    moved.isDirty = true;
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
