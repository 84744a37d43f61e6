// TileGrid: where a tile layer lies in the world. A layer's object stands at the centre of its top-left
// cell and its world scale is the size of a cell; rows run down from the top. The wall grid, the camera's
// map bounds and the player's saved start all place layers this way, through this one helper.
#pragma once

#include "engine/MathTypes.h"

namespace R37
{
class Transform;

struct TileGrid
{
    Vec2 topLeft;   // world position of the grid's top-left corner
    Vec2 cellSize;  // world size of a cell; data can make it zero or negative
    int width = 0;  // cells per row
    int height = 0; // rows

    // The grid of a layer of width x height cells whose object has this transform.
    static TileGrid Of(const Transform& layer, int width, int height);

    // The world box the grid covers (a negative cell size turns it over); false for a grid of no cells.
    bool Bounds(Vec2& low, Vec2& high) const;
    // The cells a box (centre, size) touches, its edges included, clipped to the grid; false when it
    // touches none, or when cells have no positive size. A point is a box of size (0, 0).
    bool CellsUnder(Vec2 center, Vec2 size, int& firstColumn, int& firstRow, int& lastColumn, int& lastRow) const;
};
}
