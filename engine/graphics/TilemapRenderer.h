// TilemapRenderer: draws one tile layer of a scene, each non-empty tile as its own quad with the frame of
// the tile set its id falls in. Only tiles in the camera's view (plus a tile of margin) are visited.
// Each tile's draw values are worked out once and kept until the tiles, the tile sets or the transform
// change; a frame only queues the visible ones, which the back end sends as one draw per run of a set.
// Built by the scene file's tile-map import; never read from an archetype and never written.
// The object's translation is the centre of the top-left tile, its scale the size of one tile; rows go
// down the screen and the object's rotation is not applied.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"
#include "engine/graphics/D3DInterface.h"
#include "platform/GpuDevice.h"

namespace R37
{
class Mesh;
class SpriteSource;

class TilemapRenderer : public BaseComponent
{
public:
    // One tile set of the map; ids from firstgid up to the next set's firstgid belong to it.
    struct Tileset
    {
        int firstgid;
        const SpriteSource* spriteSource; // not owned; may be null (the previous tile's frame stays bound)
        const Mesh* mesh;                 // not owned; the frame quad of the sheet's grid; may be null
    };

    TilemapRenderer();
    ~TilemapRenderer() override;

    BaseComponent* Clone() const override { return new TilemapRenderer(*this); }
    void Initialize() override; // counts a layer starting
    void Render() override;

    // The tile under a world position: (id - its set's firstgid, the set's sheet name or "NULL").
    // A position off the layer, or a layer without tile sets, gives (-1, "NULL").
    std::pair<int, std::string> GetTileAt(Vec2 worldPosition) const;

    int width = 0;  // tiles per row
    int height = 0; // rows
    // Row after row from the top; 0 = empty. Ids past the end of a short list read as empty.
    std::vector<int> tiles;
    std::vector<Tileset> tilesets; // ascending firstgid: the set search relies on it
    PixelShader pixelShader = 0;   // 0 = the textured shader; the import gives "Water" the motion one

    // Layers started or ended, ever: what keeps the map's extent looks for the layers again when it moves.
    static uint64_t layerChanges;

private:
    int TileId(int column, int row) const; // 0 past the end of tiles
    // Rebuilds the kept draws when what they were built from changed; true when there are any.
    void RefreshDraws(Vec2 translation, Vec2 scale);

    // What the kept draws were built from: compared each frame, since tiles and sets are open to writers.
    struct TilesetState
    {
        int firstgid;
        const SpriteSource* spriteSource;
        const Mesh* mesh;
        const void* texture;
        int columns, rows, textureWidth, textureHeight;
        bool operator==(const TilesetState& other) const;
    };
    struct KeptDraws
    {
        bool built = false;
        Vec2 translation, scale;
        int width = 0, height = 0;
        std::vector<int> tiles;
        std::vector<TilesetState> tilesets;
        std::vector<int> tilesetOf;                  // per cell: index into tilesets; -1 for an empty cell
        std::vector<Platform::GpuInstance> instances; // per cell; a set without a sheet takes the frame later
    };
    KeptDraws kept;
};
}
