// Vertex and MeshBuffer: the one vertex format and a GPU vertex buffer with its vertex count. A buffer is
// made by D3DInterface::CreateMesh and owned by whoever asked for it; deleting it frees the GPU side.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MathTypes.h"

namespace R37
{
// 32 bytes: the shaders' "POSITION" at 0, "COLOR" at 8, "TEX" at 24.
struct Vertex
{
    Vec2 position;
    Color color;
    Vec2 uv;
};
static_assert(sizeof(Vertex) == 32, "the vertex layout is 32 bytes");

class MeshBuffer
{
public:
    MeshBuffer(uint32_t buffer, uint32_t count) : buffer(buffer), count(count) {}
    ~MeshBuffer();
    MeshBuffer(const MeshBuffer&) = delete;
    MeshBuffer& operator=(const MeshBuffer&) = delete;

    // Draws through GraphicsSystem's back end with a topology numbered as the original pipeline's
    // (2 line list, 4 triangle list); nothing without a GraphicsSystem.
    void Draw(int topology) const;

    uint32_t buffer = 0; // GPU vertex buffer name
    uint32_t count = 0;
};

// A buffer for the vertices through GraphicsSystem's back end; null when there is none or it refuses.
MeshBuffer* CreateMeshBuffer(const std::vector<Vertex>& vertices);
}
