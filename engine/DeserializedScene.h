// DeserializedScene: a scene made from "Data/Scenes/" + name + ".json". A scene file merges other scene
// files, lists plain objects, and may itself be a tile-map editor's JSON export: its tile layers become
// tile-map renderers, the layer "Walls" the wall collider, and placed objects archetype instances.
// One reading opens each file once, however often it is listed, and adds its objects at every listing;
// a stop request ends it at once, and the scene is then cut short (CutShort).
#pragma once

#include <cstddef>
#include <memory>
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
    // The most "Other Scenes" entries one reading visits. Files that only list one another add nothing,
    // yet three small ones listing the next a hundred times each make a million visits.
    static constexpr size_t kMaxListings = size_t(1) << 20;
    // How deep "Other Scenes" may nest below the scene's own file: each level is a recursion and holds its
    // file parsed. The game's scenes go one level deep; a chain of 27,000 files ran the stack out.
    static constexpr size_t kMaxDepth = 256;

    size_t filesRead = 0; // scene files the last reading opened, or tried to (the tests count them)

private:
    struct SceneFile;
    struct Reading;
    // Starts a reading's state unless one is under way; true when this call started it.
    bool BeginReading();
    void EndReading();
    // The named file as this reading holds it, opened and parsed at its first listing; without a
    // document, logged once, for a refused name or a file that cannot be read.
    SceneFile& File(const std::string& sceneName);
    void ReadScene(Stream& stream);
    // Whether a stop request came during this reading; asked before each listing and each object.
    bool StopRequested();
    // Counts one listing of another scene; false once the listings are used up or a stop is requested.
    bool MayVisit();
    // Whether another object may be added; the first time not, the cut is logged. False too once a stop
    // was requested.
    bool HasRoom();
    // Hands the object and its children to the manager, or deletes them when they would pass kMaxObjects.
    void Add(Object* object);
    void ReadTileLayers(Stream& stream);
    void ReadWallLayers(Stream& stream);
    void ReadObjectLayers(Stream& stream);

    std::unique_ptr<Reading> reading; // only while a reading is under way
};
}
