#include "engine/TileGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

namespace R37
{
namespace
{
// The cells [first, last] of a count that the span [low, high] (in cells from the grid's edge) touches,
// a cell's edges included; false when it touches none. NaN touches nothing.
bool CellSpan(double low, double high, int count, int& first, int& last)
{
    if (!(high >= 0.0 && low <= count))
        return false;
    // Clamped before the conversion, so a far-off box cannot overflow it.
    first = static_cast<int>(std::max(0.0, std::ceil(low) - 1.0));
    last = static_cast<int>(std::min(static_cast<double>(count - 1), std::floor(high)));
    return first <= last;
}
}

TileGrid TileGrid::Of(const Transform& layer, int width, int height)
{
    const Vec2 cell = layer.GetWorldScale();
    const Vec2 first = layer.GetWorldTranslation(false, false);
    return TileGrid{Vec2{first.x - cell.x / 2, first.y + cell.y / 2}, cell, width, height};
}

bool TileGrid::Bounds(Vec2& low, Vec2& high) const
{
    if (width <= 0 || height <= 0)
        return false;
    const Vec2 far{topLeft.x + cellSize.x * static_cast<float>(width),
                   topLeft.y - cellSize.y * static_cast<float>(height)};
    low = Vec2{std::min(topLeft.x, far.x), std::min(topLeft.y, far.y)};
    high = Vec2{std::max(topLeft.x, far.x), std::max(topLeft.y, far.y)};
    return true;
}

bool TileGrid::CellsUnder(Vec2 center, Vec2 size, int& firstColumn, int& firstRow, int& lastColumn,
                          int& lastRow) const
{
    if (!(cellSize.x > 0.0f) || !(cellSize.y > 0.0f) || width <= 0 || height <= 0)
        return false;
    const double halfWidth = std::fabs(size.x) / 2.0, halfHeight = std::fabs(size.y) / 2.0;
    const double left = (center.x - halfWidth - topLeft.x) / cellSize.x;
    const double right = (center.x + halfWidth - topLeft.x) / cellSize.x;
    const double top = (topLeft.y - (center.y + halfHeight)) / cellSize.y;
    const double bottom = (topLeft.y - (center.y - halfHeight)) / cellSize.y;
    return CellSpan(left, right, width, firstColumn, lastColumn) && CellSpan(top, bottom, height, firstRow, lastRow);
}
}
