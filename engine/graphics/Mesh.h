// Mesh: a vertex buffer described by "Data/Meshes/<name>.json", either an explicit "Vertices" list or
// the frame quad of a "Columns" x "Rows" sprite sheet. Loaded by its library on first request.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseAsset.h"
#include "engine/graphics/MeshBuffer.h"

namespace R37
{
class Stream;

class Mesh : public BaseAsset
{
public:
    explicit Mesh(const std::string& name) : BaseAsset(name) {}
    ~Mesh() override;

    // Null when the file cannot be opened or parsed; a mesh whose buffer failed is still returned.
    static Mesh* LoadAsset(const std::string& name);
    // The vertices a mesh file describes; sets rows and columns (0 for a "Vertices" mesh).
    std::vector<Vertex> ReadVertices(Stream& stream);

    MeshBuffer* buffer = nullptr; // owned; null when the GPU refused it (then nothing is drawn)
    int topology = 4;             // triangle list
    int rows = 0;                 // frames down the sheet of a frame mesh, at least 1
    int columns = 0;              // frames across
};
}
