// DeserializedScene: a scene made from "Data/Scenes/" + name + ".json". A scene file merges other scene
// files, lists plain objects, and may itself be a tile-map editor's JSON export: its tile layers become
// tile-map renderers, the layer "Walls" the wall collider, and placed objects archetype instances.
#pragma once

#include <set>
#include <string>

#include "engine/BaseScene.h"

namespace R37
{
class DeserializedScene : public BaseScene
{
public:
    explicit DeserializedScene(const std::string& name);
    ~DeserializedScene() override;

    void Read(Stream& stream) override;
    void Initialize() override; // opens and reads the scene file

private:
    void ReadTileLayers(Stream& stream);
    void ReadWallLayers(Stream& stream);
    void ReadObjectLayers(Stream& stream);
    // Scene names being read right now, so scenes naming each other stop instead of recursing.
    std::set<std::string> reading;
};
}
