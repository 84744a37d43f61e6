// A GraphicsSystem with no window, registered with the engine so components find it, recording every draw.
// The camera's window size is set by hand (there is no window to measure), so culling sees a real view.
// Meshes and sheets are made in memory: buffers and textures with GPU name 0 draw nothing but are recorded.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "tests/support/LogCapture.h"

namespace R37::Testing
{
class RecordingGraphicsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        graphics = EngineCore::GetInstance().AddSystem(new GraphicsSystem());
        {
            LogCapture quiet(TraceError);
            graphics->Initialize();
        }
        graphics->camera.unitSize = Vec2{16.0f, 9.0f}; // 64 pixels a unit at 1024 wide
        graphics->camera.windowSize = Vec2{1024.0f, 768.0f};
        graphics->d3d.recordDraws = true;
    }
    void TearDown() override
    {
        for (Object* object : objects)
        {
            object->Exit();
            delete object;
        }
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), graphics), systems.end());
        graphics->Exit();
        delete graphics;
    }

    const std::vector<D3DInterface::RecordedDraw>& Draws() const { return graphics->d3d.recordedDraws; }

    // A frame mesh of the sheet's grid; a "Vertices" mesh when columns and rows are 0. The vertex count
    // tells meshes apart in the recorder.
    const Mesh* MakeMesh(int columns, int rows, uint32_t vertexCount = 6)
    {
        auto mesh = std::make_unique<Mesh>("Mesh" + std::to_string(columns) + "x" + std::to_string(rows));
        mesh->columns = columns;
        mesh->rows = rows;
        mesh->buffer = new MeshBuffer(0, vertexCount);
        meshes.push_back(std::move(mesh));
        return meshes.back().get();
    }
    const SpriteSource* MakeSheet(const std::string& name, int width, int height, int columns, int rows)
    {
        auto sheet = std::make_unique<SpriteSource>(name);
        sheet->texture = new Texture(0, width, height);
        sheet->columns = columns;
        sheet->rows = rows;
        sheets.push_back(std::move(sheet));
        return sheets.back().get();
    }
    // An object owned by the fixture, with a Transform at a place and scale, and the given component.
    Object* MakeObject(const std::string& name, Vec2 translation, Vec2 scale, BaseComponent* component)
    {
        Object* object = new Object(name);
        Transform* transform = new Transform();
        transform->translation = translation;
        transform->scale = scale;
        object->AddComponent(transform);
        if (component)
            object->AddComponent(component);
        objects.push_back(object);
        return object;
    }

    GraphicsSystem* graphics = nullptr;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<SpriteSource>> sheets;
    std::vector<Object*> objects;
};
}
