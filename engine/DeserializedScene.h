// DeserializedScene: a scene made from "Data/Scenes/" + name + ".json". A scene file merges other scene
// files, lists plain objects, and may itself be a tile-map editor's JSON export: its tile layers become
// tile-map renderers, the layer "Walls" the wall collider, and placed objects archetype instances.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "engine/BaseScene.h"

namespace R37
{
class Object;

class DeserializedScene : public BaseScene
{
public:
    explicit DeserializedScene(const std::string& name);
    ~DeserializedScene() override;

    void Read(Stream& stream) override;
    void Initialize() override; // opens and reads the scene file

    // The most objects one reading of a scene file adds, its other scenes included: each placed object
    // or "Objects" entry may copy an archetype of thousands. The game's largest scene holds about 110;
    // a stress scene of a million plain objects still loads whole.
    static constexpr size_t kMaxObjects = size_t(1) << 20;

private:
    // Whether another object may be added; the first time not, the cut is logged.
    bool HasRoom();
    // Hands the object and its children to the manager, or deletes them when they would pass kMaxObjects.
    void Add(Object* object);
    void ReadTileLayers(Stream& stream);
    void ReadWallLayers(Stream& stream);
    void ReadObjectLayers(Stream& stream);
    // Scene names being read right now, so scenes naming each other stop instead of recursing.
    std::set<std::string> reading;
    size_t objectsAdded = 0; // by this reading of the file
    bool full = false;
};
}
