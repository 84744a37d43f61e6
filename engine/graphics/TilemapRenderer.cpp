#include "engine/graphics/TilemapRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"

namespace R37
{
namespace
{
// Tiles are drawn a little larger than their cell so no background shows between them at any zoom.
constexpr float overscale = 1.002f;

int32_t SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The last set whose first id is at most the id, compared unsigned; the first set below them all.
const TilemapRenderer::Tileset& FindTileset(const std::vector<TilemapRenderer::Tileset>& tilesets, int id)
{
    const TilemapRenderer::Tileset* found = &tilesets.front();
    for (const TilemapRenderer::Tileset& tileset : tilesets)
        if (static_cast<uint32_t>(tileset.firstgid) <= static_cast<uint32_t>(id))
            found = &tileset;
    return *found;
}
}

TilemapRenderer::TilemapRenderer() : BaseComponent("TilemapRenderer") {}

TilemapRenderer::~TilemapRenderer() = default;

int TilemapRenderer::TileId(int column, int row) const
{
    // A list shorter than the grid leaves the rest of the grid empty rather than reading past its end.
    const size_t index = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(width);
    return index < tiles.size() ? tiles[index] : 0;
}

void TilemapRenderer::Render()
{
    if (tilesets.empty() || tiles.empty())
        return;
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (!transform)
    {
        Trace(2) << "Object \"" << (object ? object->name : std::string())
                 << "\" is missing a Transform for TilemapRenderer.\n";
        return;
    }
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics)
        return;
    const Vec2 t = transform->GetWorldTranslation(false, false);
    const Vec2 k = transform->GetWorldScale();
    // A tile of no size covers nothing, and the window below would divide by it.
    if (k.x == 0.0f || k.y == 0.0f)
        return;

    D3DInterface& d3d = graphics->d3d;
    d3d.objectConstants.tintColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
    d3d.objectConstants.alpha = 1.0f;
    d3d.BindPixelShader(pixelShader ? pixelShader : d3d.texturedPS);

    // The view in world units, with the scale the camera really applies (1 with "Use Unit Size" off),
    // from its top-left corner; one tile of margin each side covers tiles overhanging the edges.
    const Camera& camera = graphics->camera;
    const float scale = (camera.useUnitSize ? camera.UnitScale() : 1.0f) * camera.zoom;
    const Vec2 view{camera.windowSize.x / scale, camera.windowSize.y / scale};
    const float left = (camera.position.x - t.x) - view.x / 2.0f;
    const float top = (camera.position.y - t.y) + view.y / 2.0f;
    const int firstColumn = std::max(0, SaturateToInt(left / k.x - 0.5f));
    const int endColumn = std::min(width, SaturateToInt((left + view.x) / k.x + 1.5f));
    const int firstRow = std::max(0, SaturateToInt(static_cast<double>(top / -k.y) - 0.5));
    const int endRow = std::min(height, SaturateToInt((top - view.y) / -k.y + 1.5f));

    Matrix4 tileTransform;
    tileTransform.m[0][0] = k.x * overscale;
    tileTransform.m[1][1] = k.y * overscale;
    for (int row = firstRow; row < endRow; ++row)
    {
        for (int column = firstColumn; column < endColumn; ++column)
        {
            const int id = TileId(column, row);
            if (id == 0)
                continue;
            tileTransform.m[0][3] = t.x + static_cast<float>(column) * k.x;
            tileTransform.m[1][3] = t.y - static_cast<float>(row) * k.y;
            d3d.objectConstants.transform = tileTransform;

            const Tileset& tileset = FindTileset(tilesets, id);
            // A set without a sheet keeps the previous tile's frame and texture.
            if (const SpriteSource* sheet = tileset.spriteSource)
            {
                const int n = id - tileset.firstgid;
                const int columns = std::max(1, sheet->columns);
                const int rows = std::max(1, sheet->rows);
                d3d.objectConstants.texOffset = Vec2{static_cast<float>(n % columns) / static_cast<float>(columns),
                                                     static_cast<float>(n / columns) / static_cast<float>(rows)};
                if (sheet->texture)
                    sheet->texture->Bind();
            }
            d3d.UpdateConstantBuffers();
            if (!tileset.mesh)
            {
                Trace(2) << "Object \"" << object->name << "\"'s TilemapRenderer is missing a Mesh.\n";
                continue;
            }
            if (tileset.mesh->buffer)
                tileset.mesh->buffer->Draw(tileset.mesh->topology);
        }
    }
}

std::pair<int, std::string> TilemapRenderer::GetTileAt(Vec2 worldPosition) const
{
    const std::pair<int, std::string> rejected{-1, "NULL"};
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    if (tilesets.empty() || !transform)
        return rejected;
    const Vec2 t = transform->GetWorldTranslation(false, false);
    const Vec2 k = transform->GetWorldScale();
    if (k.x == 0.0f || k.y == 0.0f)
        return rejected;

    // Truncation toward zero: up to one and a half tiles left of (or above) the layer still reads as its
    // first column (row). Ground types are tuned with it.
    const int column = SaturateToInt((worldPosition.x - t.x) / k.x + 0.5f);
    const int negatedRow = SaturateToInt((worldPosition.y - t.y) / k.y - 0.5f);
    if (column < 0 || column >= width || negatedRow > 0 || negatedRow <= -height)
        return rejected;
    const int row = -negatedRow;
    const int id = TileId(column, row);
    const Tileset& tileset = FindTileset(tilesets, id);
    return {id - tileset.firstgid, tileset.spriteSource ? tileset.spriteSource->name : std::string("NULL")};
}
}
