// DeserializedScene: a scene made from "Data/Scenes/" + name + ".json". A scene file merges other scene
// files, lists plain objects, and may itself be a tile-map editor's JSON export: its tile layers become
// tile-map renderers, the layer "Walls" the wall collider, and placed objects archetype instances.
// One reading adds a file's objects at every listing of it. It opens a file at its first listing and
// lets it go after; listed again, the file is opened once more and kept parsed to the end of the reading,
// while kMaxKeptBytes lasts. A stop request ends the reading at once, and the scene is then cut short
// (CutShort).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/BaseScene.h"
#include "platform/RegularFile.h"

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
    // The most text of files listed again that a reading keeps parsed: one file at the size limit, some
    // 256 MB parsed. A file that does not fit is opened again at each listing.
    static constexpr size_t kMaxKeptBytes = Platform::kMaxDataFileBytes;

    size_t filesRead = 0;     // scene files the last reading opened, or tried to (the tests count them)
    size_t mostBytesHeld = 0; // the most text of scene files the last reading held parsed at once
    size_t keptBytesBudget = kMaxKeptBytes; // tests lower it

private:
    struct SceneFile;
    struct Reading;
    // Starts a reading's state unless one is under way; true when this call started it.
    bool BeginReading();
    void EndReading();
    // The named file as this reading knows it, parsed unless it was refused or could not be read (logged
    // once, not tried again).
    SceneFile& File(const std::string& sceneName);
    // Done with one listing of the file: its parsed form goes unless it is kept for later listings.
    void Release(SceneFile& file);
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
