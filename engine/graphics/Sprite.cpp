/*
 * Sprite component that draws one mesh, optionally textured with one frame of a sprite sheet, at
 * its object's Transform. Read and Write store the mesh and sprite source by asset name, with
 * "NULL" meaning none. Render checks that the Transform and mesh exist, skips objects that cannot
 * reach the camera's view, and builds a local matrix from the flips, the frame's aspect and the
 * position offset. DrawWith then fills the shared object constants, picks the textured or plain
 * shader and issues the draw.
 */
#include "engine/graphics/Sprite.h"

#include <algorithm>
#include <cstdlib>

#include <imgui.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"

namespace R37
{
namespace
{
// Returns null when no asset library of that type is registered, as well as when the library has
// no such name.
template <typename A>
const A* FindAsset(const std::string& assetName)
{
    auto* library = EngineCore::GetInstance().GetSystem<AssetLibrarySystem<const A>>();
    return library ? library->GetAsset(assetName) : nullptr;
}

// Lets Render compare distances without taking square roots.
float LengthSquared(Vec2 v)
{
    return v.x * v.x + v.y * v.y;
}
}

Sprite::Sprite() : BaseComponent("Sprite") {}

Sprite::~Sprite() = default;

void Sprite::Read(Stream& stream)
{
    std::string assetName;
    // "NULL" is what Write stores for no asset: nothing to look up.
    if (stream.Read("Mesh", assetName))
        mesh = assetName == "NULL" || assetName.empty() ? nullptr : FindAsset<Mesh>(assetName);
    if (stream.Read("Sprite Source", assetName))
        spriteSource = assetName == "NULL" || assetName.empty() ? nullptr : FindAsset<SpriteSource>(assetName);
    stream.Read("Frame Index", frameIndex);
    stream.Read("Color", color);
    stream.Read("Alpha", alpha);
    bool flip = false;
    // flipX and flipY hold 1 or -1 and multiply the quad's size in Render, so a true flag negates
    // the current sign.
    if (stream.Read("Flip X", flip) && flip)
        flipX = -flipX;
    flip = false;
    if (stream.Read("Flip Y", flip) && flip)
        flipY = -flipY;
    stream.Read("Position Offset", positionOffset);
}

void Sprite::Write(Stream& stream)
{
    if (mesh)
        stream.Write("Mesh", mesh->name);
    else
        stream.WriteNull("Mesh");
    if (spriteSource)
        stream.Write("Sprite Source", spriteSource->name);
    else
        stream.WriteNull("Sprite Source");
    stream.Write("Frame Index", frameIndex);
    stream.Write("Color", color);
    stream.Write("Alpha", alpha);
    // Only the sign is stored: true when the axis is mirrored.
    stream.Write("Flip X", flipX == -1);
    stream.Write("Flip Y", flipY == -1);
}

std::string Sprite::OwnerName() const
{
    Object* object = GetOwner();
    return object ? object->name : std::string();
}

// Gives the frame's aspect with the shorter side as 1: a 256 by 64 texture on a one-by-one mesh
// gives (4, 1). Anything missing gives (1, 1).
Vec2 Sprite::QuadSize() const
{
    if (!spriteSource || !spriteSource->texture || !mesh)
        return Vec2{1.0f, 1.0f};
    // The max keeps a mesh with 0 columns or rows from dividing by 0.
    const float a = static_cast<float>(spriteSource->texture->width) / static_cast<float>(std::max(1, mesh->columns));
    const float b = static_cast<float>(spriteSource->texture->height) / static_cast<float>(std::max(1, mesh->rows));
    const float shorter = std::min(a, b);
    // An empty texture has no aspect to keep.
    if (shorter <= 0.0f)
        return Vec2{1.0f, 1.0f};
    return Vec2{a / shorter, b / shorter};
}

void Sprite::Render()
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    // Without a Transform or mesh there is nothing to place, so the sprite disables itself instead
    // of drawing.
    if (!transform)
    {
        Trace(2) << "Object \"" << OwnerName() << "\" is missing a Transform for Sprite.\n";
        enabled = false;
        return;
    }
    if (!mesh)
    {
        Trace(2) << "Object \"" << OwnerName() << "\"'s Sprite is missing a Mesh.\n";
        enabled = false;
        return;
    }
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics)
        return;

    // Skip objects whose scale circle cannot reach the view. The view uses the scale the camera really
    // applies: with "Use Unit Size" off that is 1, and the unit scale would cut sprites at the edges.
    const Camera& camera = graphics->camera;
    const float scale = (camera.useUnitSize ? camera.UnitScale() : 1.0f) * camera.zoom;
    // The view is the whole window in world units. For example, 1280 by 720 pixels at scale 64
    // gives (20, 11.25).
    const Vec2 view{camera.windowSize.x / scale, camera.windowSize.y / scale};
    const Vec2 t = transform->GetWorldTranslation(false, false);
    const Vec2 k = transform->GetWorldScale();
    const Vec2 away{camera.position.x - t.x, camera.position.y - t.y};
    // Squared lengths are added instead of taking roots, so the test is generous. With that view
    // and a scale of (1, 1), the limit is 2 + 400 + 126.56 = 528.56, so only objects more than
    // about 23 units from the camera are skipped.
    if (LengthSquared(away) > LengthSquared(k) + LengthSquared(view))
        return;

    const Vec2 size = QuadSize();
    Matrix4 local;
    // Flip and aspect sit on the diagonal and the offset in the translation column, so both are
    // applied in the object's own space before the Transform's matrix.
    local.m[0][0] = static_cast<float>(flipX) * size.x;
    local.m[0][3] = positionOffset.x;
    local.m[1][1] = static_cast<float>(flipY) * size.y;
    local.m[1][3] = positionOffset.y;
    DrawWith(transform->GetMatrix() * local);
}

void Sprite::DrawWith(const Matrix4& transform) const
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics || !mesh)
        return;
    D3DInterface& d3d = graphics->d3d;
    d3d.objectConstants.transform = transform;
    d3d.objectConstants.tintColor = color;
    d3d.objectConstants.alpha = alpha;
    if (spriteSource)
    {
        d3d.BindPixelShader(d3d.texturedPS);
        // Sheets are read with at least one column and row; the guard keeps a hand-made one from dividing by 0.
        const int columns = std::max(1, spriteSource->columns);
        const int rows = std::max(1, spriteSource->rows);
        // Frames are counted along rows. Frame 5 on a sheet of 4 columns and 2 rows gives the
        // offset (0.25, 0.5).
        d3d.objectConstants.texOffset = Vec2{static_cast<float>(frameIndex % columns) / static_cast<float>(columns),
                                             static_cast<float>(frameIndex / columns) / static_cast<float>(rows)};
        if (spriteSource->texture)
            spriteSource->texture->Bind();
    }
    else
    {
        d3d.BindPixelShader(d3d.plainPS);
        d3d.objectConstants.texOffset = Vec2{};
    }
    // A mesh whose buffer the GPU refused has nothing to draw.
    if (mesh->buffer)
        d3d.DrawWithConstants(*mesh->buffer, mesh->topology);
    else
        d3d.UpdateConstantBuffers();
}

void Sprite::DrawImGui()
{
    ImGui::Text("Sprite Source: %s", spriteSource ? spriteSource->name.c_str() : "NULL");
    ImGui::Text("Mesh: %s", mesh ? mesh->name.c_str() : "NULL");
    // The absolute value keeps the index from going negative, so the modulo and division in
    // DrawWith give an offset inside the sheet's range.
    if (ImGui::InputInt("Frame Index", &frameIndex))
        frameIndex = std::abs(frameIndex);
    ImGui::InputFloat4("Color", &color.r, "%.3f");
    ImGui::InputFloat("Alpha", &alpha, 0.0f, 0.0f, "%.3f");
    bool flippedX = flipX == -1;
    if (ImGui::Checkbox("Flip X", &flippedX))
        flipX = flippedX ? -1 : 1;
    bool flippedY = flipY == -1;
    if (ImGui::Checkbox("Flip Y", &flippedY))
        flipY = flippedY ? -1 : 1;
    ImGui::InputFloat2("Position Offset", &positionOffset.x, "%.3f");
}
}
