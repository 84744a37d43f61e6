/*
 * Draws a mesh by hand each frame. Load fetches a mesh and a sprite texture from their libraries,
 * and Update moves an offset with W A S D. Render builds a rotation plus translation matrix, fills
 * the object constants, binds shader and texture and draws, then draws a red square. Both pointers
 * may stay null, in which case only the square is drawn.
 */
#include "editor/VexaScene.h"

#include <cmath>

#include "editor/TestSceneContent.h"
#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/audio/AudioAsset.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"

namespace R37
{
namespace
{
constexpr float turnRadians = 50.0f; // radians, not degrees: the test only needs some turn
constexpr float moveSpeed = 100.0f;  // world units per second
}

VexaScene::VexaScene() : BaseScene("VexaScene") {}

VexaScene::~VexaScene() = default;

void VexaScene::Load()
{
    EngineCore& engine = EngineCore::GetInstance();
    if (auto* meshes = engine.GetSystem<AssetLibrarySystem<const Mesh>>())
        mesh = meshes->GetAsset(TestSceneContent::mesh);
    if (auto* sheets = engine.GetSystem<AssetLibrarySystem<const SpriteSource>>())
        texture = sheets->GetAsset(TestSceneContent::texture);
    // Asked for only to exercise the sound library.
    if (auto* sounds = engine.GetSystem<AssetLibrarySystem<AudioAsset>>())
        sounds->GetAsset(TestSceneContent::sound);
}

void VexaScene::Initialize()
{
    offset = Vec2{0.0f, 0.0f};
}

void VexaScene::Update(float dt)
{
    InputSystem* input = EngineCore::GetInstance().GetSystem<InputSystem>();
    if (!input)
        return;
    if (input->IsKeyDown('W'))
        offset.y += dt * moveSpeed;
    if (input->IsKeyDown('A'))
        offset.x -= dt * moveSpeed;
    if (input->IsKeyDown('S'))
        offset.y -= dt * moveSpeed;
    if (input->IsKeyDown('D'))
        offset.x += dt * moveSpeed;
    if (input->IsKeyDown('R'))
        restart = true;
    if (input->IsKeyDown('P'))
        timeScale = 10.0f;
}

void VexaScene::Render()
{
    GraphicsSystem* graphics = EngineCore::GetInstance().GetSystem<GraphicsSystem>();
    if (!graphics)
        return;
    D3DInterface& d3d = graphics->d3d;

    if (mesh && mesh->buffer)
    {
        // The upper-left 2x2 block rotates by 50 radians and the last column holds the offset, so
        // a vertex (x, y) lands at (c*x + s*y + offset.x, -s*x + c*y + offset.y).
        const float c = std::cos(turnRadians);
        const float s = std::sin(turnRadians);
        Matrix4& transform = d3d.objectConstants.transform;
        transform = Matrix4::Identity();
        transform.m[0][0] = c;
        transform.m[0][1] = s;
        transform.m[0][3] = offset.x;
        transform.m[1][0] = -s;
        transform.m[1][1] = c;
        transform.m[1][3] = offset.y;
        d3d.objectConstants.tintColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
        d3d.objectConstants.alpha = 1.0f;
        d3d.objectConstants.texOffset = Vec2{}; // the whole texture, whatever frame a sprite left
        d3d.BindPixelShader(d3d.texturedPS);
        if (texture && texture->texture)
            texture->texture->Bind();
        // Constants are uploaded after every field is set and before Draw, so this draw sees this
        // frame's transform and tint.
        d3d.UpdateConstantBuffers();
        d3d.SetTopology(TopologyTriangleList);
        mesh->buffer->Draw(mesh->topology);
    }

    // Tint and alpha are set again because the mesh draw above may have left black in the shared
    // constants.
    d3d.objectConstants.tintColor = Color{1.0f, 0.0f, 0.0f, 1.0f};
    d3d.objectConstants.alpha = 1.0f;
    graphics->DrawRectangle(Vec2{0.0f, 0.0f}, Vec2{100.0f, 100.0f}, 0.0f);
}
}
