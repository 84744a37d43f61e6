/*
 * Loads a mesh asset from its JSON file into a GPU vertex buffer. ReadVertices either copies an
 * explicit vertex list or builds the two triangles of one sprite-sheet frame, recording the
 * sheet's rows and columns on the mesh. LoadAsset returns null only when the name is refused or
 * the file cannot be read.
 */
#include "engine/graphics/Mesh.h"

#include "engine/DataName.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"

namespace R37
{
namespace
{
constexpr float inset = 0.0001f; // keeps texture coordinates off the frame's edges
constexpr Color defaultVertexColor{0.0f, 0.0f, 0.0f, 1.0f};
}

Mesh::~Mesh()
{
    delete buffer;
}

Mesh* Mesh::LoadAsset(const std::string& name)
{
    if (!AcceptDataName(name, "Mesh", "mesh", "Data/Meshes/"))
        return nullptr;
    Stream stream("Data/Meshes/" + name + ".json");
    if (!stream.IsValid())
        return nullptr;
    Mesh* mesh = new Mesh(name);
    mesh->buffer = CreateMeshBuffer(mesh->ReadVertices(stream));
    return mesh;
}

std::vector<Vertex> Mesh::ReadVertices(Stream& stream)
{
    std::vector<Vertex> vertices;
    Stream list;
    if (stream.Read("Vertices", list))
    {
        // An explicit list has no sheet, so rows and columns stay 0.
        rows = 0;
        columns = 0;
        for (Stream& element : list)
        {
            // Missing keys leave a zero position and UV and an opaque black colour.
            Vertex vertex{{}, defaultVertexColor, {}};
            element.Read("Position", vertex.position);
            element.Read("Color", vertex.color);
            element.Read("UV", vertex.uv);
            vertices.push_back(vertex);
        }
        return vertices;
    }

    // Zeroed before reading so that absent keys count as 0 and are then raised to 1.
    rows = 0;
    columns = 0;
    stream.Read("Rows", rows);
    stream.Read("Columns", columns);
    // A frame of no rows or columns would have infinite texture coordinates.
    if (rows < 1 || columns < 1)
    {
        Trace(2) << "[Mesh] \"Rows\" and \"Columns\" of mesh \"" << name << "\" must be at least 1; read as 1.\n";
        rows = rows < 1 ? 1 : rows;
        columns = columns < 1 ? 1 : columns;
    }
    // Example: 4 columns and 2 rows give fu = 0.2499 and fv = 0.4999, so the quad covers the
    // top-left frame just inside its edges.
    const float fu = 1.0f / static_cast<float>(columns) - inset;
    const float fv = 1.0f / static_cast<float>(rows) - inset;
    const Vertex bottomLeft{{-0.5f, -0.5f}, defaultVertexColor, {inset, fv}};
    const Vertex topLeft{{-0.5f, 0.5f}, defaultVertexColor, {inset, inset}};
    const Vertex topRight{{0.5f, 0.5f}, defaultVertexColor, {fu, inset}};
    const Vertex bottomRight{{0.5f, -0.5f}, defaultVertexColor, {fu, fv}};
    // Two triangles sharing the bottom-left to top-right diagonal, for the triangle-list topology.
    return {bottomLeft, topLeft, topRight, bottomLeft, topRight, bottomRight};
}
}
