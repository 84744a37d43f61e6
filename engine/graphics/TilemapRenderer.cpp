#include "engine/graphics/TilemapRenderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <limits>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Texture.h"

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
size_t FindTilesetIndex(const std::vector<TilemapRenderer::Tileset>& tilesets, int id)
{
    size_t found = 0;
    for (size_t i = 0; i < tilesets.size(); ++i)
        if (static_cast<uint32_t>(tilesets[i].firstgid) <= static_cast<uint32_t>(id))
            found = i;
    return found;
}

const TilemapRenderer::Tileset& FindTileset(const std::vector<TilemapRenderer::Tileset>& tilesets, int id)
{
    return tilesets[FindTilesetIndex(tilesets, id)];
}
}

bool TilemapRenderer::TilesetState::operator==(const TilesetState& other) const
{
    return firstgid == other.firstgid && spriteSource == other.spriteSource && mesh == other.mesh &&
           texture == other.texture && columns == other.columns && rows == other.rows &&
           textureWidth == other.textureWidth && textureHeight == other.textureHeight;
}

void TilemapRenderer::RefreshDraws(Vec2 t, Vec2 k)
{
    std::vector<TilesetState> states;
    states.reserve(tilesets.size());
    for (const Tileset& tileset : tilesets)
    {
        const SpriteSource* sheet = tileset.spriteSource;
        const Texture* texture = sheet ? sheet->texture : nullptr;
        states.push_back(TilesetState{tileset.firstgid, sheet, tileset.mesh, texture, sheet ? sheet->columns : 0,
                                      sheet ? sheet->rows : 0, texture ? texture->width : 0,
                                      texture ? texture->height : 0});
    }
    if (kept.built && kept.translation.x == t.x && kept.translation.y == t.y && kept.scale.x == k.x &&
        kept.scale.y == k.y && kept.width == width && kept.height == height && kept.tiles == tiles &&
        kept.tilesets == states)
        return;

    kept.built = true;
    kept.translation = t;
    kept.scale = k;
    kept.width = width;
    kept.height = height;
    kept.tiles = tiles;
    kept.tilesets = std::move(states);
    // Cells past the end of a short list are empty and are not kept.
    const size_t cells = width > 0 && height > 0
                             ? std::min(tiles.size(), static_cast<size_t>(width) * static_cast<size_t>(height))
                             : 0;
    kept.tilesetOf.assign(cells, -1);
    kept.instances.resize(cells);

    cbPerObject constants;
    constants.tintColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
    constants.alpha = 1.0f;
    constants.transform.m[0][0] = k.x * overscale;
    constants.transform.m[1][1] = k.y * overscale;
    for (size_t cell = 0; cell < cells; ++cell)
    {
        const int id = tiles[cell];
        if (id == 0)
            continue;
        const int column = static_cast<int>(cell % static_cast<size_t>(width));
        const int row = static_cast<int>(cell / static_cast<size_t>(width));
        const size_t set = FindTilesetIndex(tilesets, id);
        kept.tilesetOf[cell] = static_cast<int>(set);
        constants.transform.m[0][3] = t.x + static_cast<float>(column) * k.x;
        constants.transform.m[1][3] = t.y - static_cast<float>(row) * k.y;
        constants.texOffset = Vec2{};
        const SpriteSource* sheet = tilesets[set].spriteSource;
        Platform::GpuInstance instance;
        if (sheet)
        {
            const int n = id - tilesets[set].firstgid;
            const int columns = std::max(1, sheet->columns);
            const int rows = std::max(1, sheet->rows);
            constants.texOffset = Vec2{static_cast<float>(n % columns) / static_cast<float>(columns),
                                       static_cast<float>(n / columns) / static_cast<float>(rows)};
            instance = D3DInterface::InstanceOf(constants);
            // The frame's edge texels' centres: rounding may carry a coordinate past the frame's
            // edge, and the neighbouring frame would show as a line between tiles.
            if (sheet->texture && sheet->texture->width > 0 && sheet->texture->height > 0)
            {
                const float halfU = 0.5f / static_cast<float>(sheet->texture->width);
                const float halfV = 0.5f / static_cast<float>(sheet->texture->height);
                instance.uvClamp[0] = constants.texOffset.x + halfU;
                instance.uvClamp[1] = constants.texOffset.y + halfV;
                instance.uvClamp[2] = constants.texOffset.x + 1.0f / static_cast<float>(columns) - halfU;
                instance.uvClamp[3] = constants.texOffset.y + 1.0f / static_cast<float>(rows) - halfV;
            }
        }
        else
        {
            instance = D3DInterface::InstanceOf(constants);
        }
        kept.instances[cell] = instance;
    }
}

uint64_t TilemapRenderer::layerChanges = 0;

TilemapRenderer::TilemapRenderer() : BaseComponent("TilemapRenderer") {}

TilemapRenderer::~TilemapRenderer()
{
    ++layerChanges;
}

void TilemapRenderer::Initialize()
{
    ++layerChanges;
}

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
    if (firstColumn >= endColumn || firstRow >= endRow)
        return;

    RefreshDraws(t, k);
    // A set without a sheet keeps the previous tile's frame and texture: these carry them along.
    Platform::GpuInstance last = D3DInterface::InstanceOf(d3d.objectConstants);
    const Texture* boundSheet = nullptr;
    bool drewAny = false;
    for (int row = firstRow; row < endRow; ++row)
    {
        const size_t rowStart = static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int column = firstColumn; column < endColumn; ++column)
        {
            const size_t cell = rowStart + static_cast<size_t>(column);
            if (cell >= kept.tilesetOf.size())
                break;
            const int set = kept.tilesetOf[cell];
            if (set < 0)
                continue;
            const Tileset& tileset = tilesets[static_cast<size_t>(set)];
            const Platform::GpuInstance& instance = kept.instances[cell];
            if (const SpriteSource* sheet = tileset.spriteSource)
            {
                last = instance;
                if (sheet->texture && sheet->texture != boundSheet)
                {
                    sheet->texture->Bind();
                    boundSheet = sheet->texture;
                }
            }
            else
            {
                std::copy(std::begin(instance.transform), std::end(instance.transform), std::begin(last.transform));
            }
            drewAny = true;
            if (!tileset.mesh)
            {
                Trace(2) << "Object \"" << object->name << "\"'s TilemapRenderer is missing a Mesh.\n";
                continue;
            }
            if (const MeshBuffer* buffer = tileset.mesh->buffer)
                d3d.DrawPrepared(last, buffer->buffer, buffer->count, tileset.mesh->topology);
        }
    }
    // Left as the last tile set them, as drawing tile by tile through the constants would.
    if (drewAny)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                d3d.objectConstants.transform.m[r][c] = last.transform[c * 4 + r];
        d3d.objectConstants.texOffset = Vec2{last.texOffset[0], last.texOffset[1]};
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
