/*
 * Frees a vertex buffer's GPU side when it is destroyed, and routes drawing and creation through
 * the running graphics system's back end. With no such system, drawing does nothing and creation
 * returns null.
 */
#include "engine/graphics/MeshBuffer.h"

#include "engine/EngineCore.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/GpuDevice.h"

namespace R37
{
MeshBuffer::~MeshBuffer()
{
    Platform::DeleteGpuBuffer(buffer);
}

void MeshBuffer::Draw(int topology) const
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics)
        return;
    graphics->d3d.SetTopology(topology);
    graphics->d3d.DrawMesh(buffer, count);
}

MeshBuffer* CreateMeshBuffer(const std::vector<Vertex>& vertices)
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics)
    {
        Trace(2) << "[D3DInterface] Failed to create mesh.\n";
        return nullptr;
    }
    // The vertex count is narrowed to 32 bits; the back end may still return null when it refuses
    // the buffer.
    return graphics->d3d.CreateMesh(vertices.data(), static_cast<uint32_t>(vertices.size()));
}
}
