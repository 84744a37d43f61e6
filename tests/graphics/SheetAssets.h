// Sprite sheets and frame meshes a pixel test writes into its working directory and loads, kept until
// Clear, which must run while the GL context still exists.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"

namespace R37::Testing
{
class SheetAssets
{
public:
    // RGBA texels written as Assets/Sprites/<name>.png with a sidecar giving the grid, then loaded.
    const SpriteSource* LoadSheet(const std::string& name, int width, int height,
                                  const std::vector<unsigned char>& texels, int columns, int rows)
    {
        std::filesystem::create_directories("Assets/Sprites");
        stbi_write_png(("Assets/Sprites/" + name + ".png").c_str(), width, height, 4, texels.data(), width * 4);
        std::ofstream("Assets/Sprites/" + name + ".json")
            << "{\"Columns\": " << columns << ", \"Rows\": " << rows << "}";
        sheets.emplace_back(SpriteSource::LoadAsset(name + ".png"));
        EXPECT_NE(sheets.back(), nullptr) << name;
        return sheets.back().get();
    }

    // The frame mesh of a columns x rows sheet, as Data/Meshes/Mesh<c>x<r>.json.
    const Mesh* MakeMesh(int columns, int rows)
    {
        const std::string name = "Mesh" + std::to_string(columns) + "x" + std::to_string(rows);
        std::filesystem::create_directories("Data/Meshes");
        std::ofstream("Data/Meshes/" + name + ".json") << "{\"Columns\": " << columns << ", \"Rows\": " << rows << "}";
        meshes.emplace_back(Mesh::LoadAsset(name));
        EXPECT_NE(meshes.back(), nullptr) << name;
        return meshes.back().get();
    }

    void Clear()
    {
        sheets.clear();
        meshes.clear();
    }

private:
    std::vector<std::unique_ptr<SpriteSource>> sheets;
    std::vector<std::unique_ptr<Mesh>> meshes;
};
}
