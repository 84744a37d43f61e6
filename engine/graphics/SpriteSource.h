// SpriteSource: a texture loaded from "Assets/Sprites/<name>" and divided into a grid of frames by its
// optional JSON sidecar ({"Columns", "Rows"}, beside the image with ".json" for its extension).
// Frames count row by row from the top-left.
#pragma once

#include <string>

#include "engine/BaseAsset.h"
#include "engine/graphics/Texture.h"

namespace R37
{
class Stream;

class SpriteSource : public BaseAsset
{
public:
    explicit SpriteSource(const std::string& name) : BaseAsset(name) {}
    ~SpriteSource() override;

    // Null when the image cannot be loaded (no sidecar is read then); a missing sidecar leaves 1 x 1.
    static SpriteSource* LoadAsset(const std::string& name);
    // "a/hero.png" gives "a/hero.json"; a name with no extension gets ".json" appended.
    static std::string SidecarPath(const std::string& imagePath);
    // "Columns" then "Rows"; values below 1 are read as 1 (frame arithmetic divides by them).
    void ReadSidecar(Stream& stream);

    Texture* texture = nullptr; // owned
    int columns = 1;
    int rows = 1;
};
}
