/*
 * Builds a scene's objects from a JSON scene file and from the scenes it lists under "Other
 * Scenes", which are read depth first before its own "Objects" and Tiled layers. A Reading holds
 * one load's state: parsed files by name, counts of objects and listings, the depth, and the bytes
 * held. BeginReading creates it only when none is running, so a nested Read joins the outer load.
 * File checks names and parses files, Release lets go of files read once, and MayVisit, HasRoom
 * and the depth check cut the load at kMaxListings, kMaxObjects and kMaxDepth, each logging once.
 */
#include "engine/DeserializedScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/AssetLibrarySystem.h"
#include "engine/DataName.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/Stream.h"
#include "engine/TilemapCollider.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/TilemapRenderer.h"
#include "platform/StopRequest.h"

namespace R37
{
namespace
{
// "maps/sets/Grass.tsx" → "Grass": cut after the last "/" and before the last ".", each searched from
// the end down to the second character.
std::string BaseName(const std::string& path)
{
    std::string name = path;
    // "i-- > 1" tests i before decrementing, so index 0 is never looked at: a leading "/" or "."
    // stays part of the name.
    for (size_t i = name.size(); i-- > 1;)
        if (name[i] == '/')
        {
            name = name.substr(i + 1);
            break;
        }
    for (size_t i = name.size(); i-- > 1;)
        if (name[i] == '.')
        {
            name = name.substr(0, i);
            break;
        }
    return name;
}

// Tiled marks flipped tiles in the top bits of a global id; the frame is the id without them.
constexpr unsigned int kTileIdMask = 0x0FFFFFFFu;

// True as soon as one layer has a non-empty "objects" array, so "tilewidth" is only checked when
// something would use it.
bool HasPlacedObjects(Stream& layers)
{
    for (Stream& layer : layers)
    {
        Stream placed;
        if (layer.Read("objects", placed) && placed.begin() != placed.end())
            return true;
    }
    return false;
}

// Looked up at each use; callers handle a null result by skipping "Objects" or building bare
// objects.
ObjectFactorySystem* Factory()
{
    return EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
}
}

// A scene file as one reading knows it. Its parsed form, several times its text, is held while the file
// is read. A file listed once (a world's map regions) is then let go, so a load holds no more than the
// files it is inside of, whatever their number. Which files are listed again is not known until it
// happens: a file listed a second time is opened again and kept to the end of the reading, within
// keptBytesBudget, so the few small files a scene lists over and over are each opened twice.
struct DeserializedScene::SceneFile
{
    std::unique_ptr<Stream> document; // null when not held, and for a refused name or an unreadable file
    // Counts successful parses in this reading; from the second one on, the file may be kept.
    size_t reads = 0;
    bool unreadable = false;  // refused or could not be read: logged once, not tried again
    bool kept = false;        // held to the end of the reading, counted against keptBytesBudget
    bool open = false;        // being read now: listing it again closes a cycle
    bool cycleLogged = false; // one line per file and reading, however often the cycle closes
};

// One reading's state, from the scene's own file to the end of the last file it lists.
struct DeserializedScene::Reading
{
    // Keyed by the name as listed; entries last the whole reading, so the unreadable and cycle
    // flags outlive a released document.
    std::map<std::string, SceneFile> files;
    // Each added object is counted with its whole tree, against kMaxObjects.
    size_t objectsAdded = 0;
    size_t listingsVisited = 0;
    size_t depth = 0;         // of the file being read, below the scene's own
    size_t bytesHeld = 0;     // text of the files held parsed now
    size_t bytesKept = 0;     // of those, the ones kept for later listings
    bool full = false;        // no more objects: the cut was logged
    bool listingsCut = false; // no more listings: the cut was logged
    bool tooDeep = false;     // a file listed too deep: the cut was logged
    Platform::StopPoll stop;
};

DeserializedScene::DeserializedScene(const std::string& sceneName) : BaseScene(sceneName) {}

DeserializedScene::~DeserializedScene() = default;

void DeserializedScene::Initialize()
{
    // False when a reading is already running; this call then joins it and leaves EndReading to
    // whoever began it.
    const bool began = BeginReading();
    SceneFile& file = File(name);
    if (file.document)
    {
        // Marking the scene's own file open turns any listing of itself into a logged cycle.
        file.open = true;
        ReadScene(*file.document);
        file.open = false;
        Release(file);
    }
    if (began)
        EndReading();
}

// The given stream has no SceneFile, so a listing of this scene's own name is opened from
// Data/Scenes and read once before any cycle is caught.
void DeserializedScene::Read(Stream& stream)
{
    const bool began = BeginReading();
    ReadScene(stream);
    if (began)
        EndReading();
}

bool DeserializedScene::BeginReading()
{
    if (reading)
        return false;
    reading = std::make_unique<Reading>();
    // These per-load figures are members of the scene, not of the Reading, so they remain after
    // EndReading.
    filesRead = 0;
    mostBytesHeld = 0;
    loadStopped = false;
    return true;
}

void DeserializedScene::EndReading()
{
    reading.reset();
}

DeserializedScene::SceneFile& DeserializedScene::File(const std::string& sceneName)
{
    // operator[] creates the entry on first mention; a held document is returned as it is, and a
    // released one is parsed again.
    SceneFile& file = reading->files[sceneName];
    if (file.document || file.unreadable)
        return file;
    if (!IsSafeDataName(sceneName))
    {
        Trace(2) << "[DeserializedScene] Refused scene name \"" << sceneName << "\".\n";
        file.unreadable = true;
        return file;
    }
    // Subfolders pass the name check, e.g. "Forest/Cave" opens "Data/Scenes/Forest/Cave.json";
    // filesRead counts failed opens too.
    file.document = std::make_unique<Stream>("Data/Scenes/" + sceneName + ".json");
    ++filesRead;
    if (!file.document->IsValid())
    {
        Trace(2) << "Failed to open file: \"" << sceneName << "\"";
        file.document.reset();
        file.unreadable = true;
        return file;
    }
    // Every parse adds its text size to bytesHeld. From the second parse on, the file is kept if
    // it fits: with a budget of 100 and 60 already kept, a 30-byte file is kept, while a 50-byte
    // one is parsed again at every later listing.
    const size_t bytes = file.document->TextBytes();
    reading->bytesHeld += bytes;
    mostBytesHeld = std::max(mostBytesHeld, reading->bytesHeld);
    if (++file.reads > 1 && reading->bytesKept + bytes <= keptBytesBudget)
    {
        file.kept = true;
        reading->bytesKept += bytes;
    }
    return file;
}

void DeserializedScene::Release(SceneFile& file)
{
    // Kept files stay parsed, with their bytes still in bytesHeld, until EndReading drops the
    // whole Reading.
    if (file.kept || !file.document)
        return;
    reading->bytesHeld -= file.document->TextBytes();
    file.document.reset();
}

bool DeserializedScene::StopRequested()
{
    // A stop, once seen, sticks, so every level of the recursion sees it without asking again.
    if (!loadStopped && reading->stop.Requested())
        loadStopped = true;
    return loadStopped;
}

bool DeserializedScene::MayVisit()
{
    if (StopRequested())
        return false;
    // Each "Other Scenes" entry tried costs one visit, whether it turns out unreadable, a cycle or
    // read.
    if (reading->listingsVisited < kMaxListings)
    {
        ++reading->listingsVisited;
        return true;
    }
    if (!reading->listingsCut)
        Trace(2) << "[DeserializedScene] Scene \"" << name << "\" reaches the " << kMaxListings
                 << " listings of other scenes a scene may visit; the rest of them are skipped.\n";
    reading->listingsCut = true;
    return false;
}

bool DeserializedScene::HasRoom()
{
    if (StopRequested())
        return false;
    // Only checks the count; Add does the counting, so a tree can still be refused there.
    if (reading->objectsAdded < kMaxObjects)
        return true;
    if (!reading->full)
        Trace(2) << "[DeserializedScene] Scene \"" << name << "\" reaches the " << kMaxObjects
                 << " objects a scene may hold; the rest of its objects are skipped.\n";
    reading->full = true;
    return false;
}

void DeserializedScene::Add(Object* object)
{
    // A tree larger than what is left is deleted rather than added, and the limit is marked as
    // reached so that nothing after it gets in. With 3 places left and a tree of 5, the tree is
    // deleted and objectsAdded becomes kMaxObjects.
    const size_t count = object->CountTree();
    if (count > kMaxObjects - reading->objectsAdded)
    {
        Object::DeleteTree(object);
        reading->objectsAdded = kMaxObjects;
        HasRoom();
        return;
    }
    reading->objectsAdded += count;
    manager.AddObject(object);
}

void DeserializedScene::ReadScene(Stream& stream)
{
    std::vector<std::string> otherScenes;
    stream.Read("Other Scenes", otherScenes);
    // At kMaxDepth a file's whole list is dropped; the log line names only its first entry.
    if (!otherScenes.empty() && reading->depth == kMaxDepth)
    {
        if (!reading->tooDeep)
            Trace(2) << "[DeserializedScene] Scene \"" << otherScenes.front() << "\" lies more than " << kMaxDepth
                     << " scenes deep in \"" << name << "\"; it and any other scene that deep are skipped.\n";
        reading->tooDeep = true;
        otherScenes.clear();
    }
    for (const std::string& other : otherScenes)
    {
        if (!MayVisit())
            break;
        SceneFile& file = File(other);
        // Unreadable files were already logged by File.
        if (!file.document)
            continue;
        if (file.open)
        {
            if (!file.cycleLogged)
                Trace(2) << "[DeserializedScene] Scene \"" << other
                         << "\" is already being read: its \"Other Scenes\" form a cycle; skipped.\n";
            file.cycleLogged = true;
            continue;
        }
        // "open" spans the file's whole subtree. Depth counts levels below the scene's own file,
        // so the scenes it lists are read at depth 1.
        file.open = true;
        ++reading->depth;
        ReadScene(*file.document);
        --reading->depth;
        file.open = false;
        Release(file);
    }
    // A stop inside any listed scene leaves this scene's own objects and layers unread too.
    if (loadStopped)
        return;

    Stream objectList;
    if (stream.Read("Objects", objectList))
        if (ObjectFactorySystem* factory = Factory())
            for (Stream& element : objectList)
            {
                // Objects are added in list order until HasRoom or Add reaches the limit.
                if (!HasRoom())
                    break;
                Add(factory->BuildObject(element, "NULL"));
            }
    if (loadStopped)
        return;

    // Each pass reads "layers" itself; at the object limit, later passes add nothing.
    ReadTileLayers(stream);
    ReadWallLayers(stream);
    ReadObjectLayers(stream);
}

void DeserializedScene::ReadTileLayers(Stream& stream)
{
    EngineCore& engine = EngineCore::GetInstance();
    auto* sprites = engine.GetSystem<AssetLibrarySystem<const SpriteSource>>();
    auto* meshes = engine.GetSystem<AssetLibrarySystem<const Mesh>>();

    std::vector<TilemapRenderer::Tileset> tilesets;
    Stream tilesetList;
    if (sprites && meshes && stream.Read("tilesets", tilesetList))
    {
        for (Stream& element : tilesetList)
        {
            std::string source;
            if (!element.Read("source", source))
                continue;
            unsigned int firstgid = 0;
            element.Read("firstgid", firstgid);
            // The sheet is found by the tileset file's base name, e.g. "maps/sets/Grass.tsx" gives
            // "Grass.png", and its mesh by the sheet's grid, e.g. 8 columns and 4 rows give
            // "Mesh8x4". A tileset missing either is left out.
            const SpriteSource* sheet = sprites->GetAsset(BaseName(source) + ".png");
            if (!sheet)
                continue;
            std::string meshName =
                "Mesh" + std::to_string(sheet->columns) + "x" + std::to_string(sheet->rows);
            const Mesh* mesh = meshes->GetAsset(meshName);
            if (!mesh)
                continue;
            tilesets.push_back(TilemapRenderer::Tileset{static_cast<int>(firstgid), sheet, mesh});
        }
    }
    // Without a usable tileset no tile layer is built; walls and placed objects are still read in
    // their own passes.
    if (tilesets.empty())
        return;

    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    Stream layers;
    if (!stream.Read("layers", layers))
        return;
    int layerIndex = 0;
    for (Stream& layer : layers)
    {
        std::string layerName;
        layer.Read("name", layerName);
        // "Walls" is read as collision by ReadWallLayers.
        if (layerName == "Walls" || layerName == "Prototype")
            continue;
        std::vector<unsigned int> data;
        if (!layer.Read("data", data) || data.empty())
            continue;
        unsigned int width = 0, height = 0;
        layer.Read("width", width);
        layer.Read("height", height);
        // The data must cover width times height: a layer 10 wide and 5 high needs at least 50
        // entries.
        if (width == 0 || data.size() < static_cast<size_t>(width) * height)
        {
            Trace(2) << "[DeserializedScene] Layer \"" << layerName << "\" of \"" << name
                     << "\" holds fewer tiles than its size; skipped.\n";
            continue;
        }
        // At the limit, the remaining layers are skipped as well.
        if (!HasRoom())
            return;

        Object* object = new Object("TilemapRender-" + layerName);
        // Only built layers are counted, so the first gets -1000 and the next -999.
        object->drawPriority = static_cast<float>(layerIndex - 1000);
        ++layerIndex;
        object->AddComponent(new Transform());
        TilemapRenderer* renderer = new TilemapRenderer();
        renderer->width = static_cast<int>(width);
        renderer->height = static_cast<int>(height);
        renderer->tiles.reserve(data.size());
        for (unsigned int id : data)
            renderer->tiles.push_back(static_cast<int>(id & kTileIdMask));
        // Each layer holds its own copy of the tileset list.
        renderer->tilesets = tilesets;
        if (layerName == "Water" && graphics)
            renderer->pixelShader = graphics->d3d.motionPS;
        object->AddComponent(renderer);
        Add(object);
    }
}

void DeserializedScene::ReadWallLayers(Stream& stream)
{
    Stream layers;
    if (!stream.Read("layers", layers))
        return;
    for (Stream& layer : layers)
    {
        std::string layerName;
        if (!layer.Read("name", layerName) || layerName != "Walls")
            continue;
        std::vector<int> data;
        if (!layer.Read("data", data) || data.empty())
            continue;
        unsigned int width = 0, height = 0;
        layer.Read("width", width);
        layer.Read("height", height);
        if (width == 0 || data.size() < static_cast<size_t>(width) * height)
        {
            Trace(2) << "[DeserializedScene] Layer \"Walls\" of \"" << name
                     << "\" holds fewer cells than its size; skipped.\n";
            continue;
        }
        if (!HasRoom())
            return;
        Object* object = new Object("TilemapCollider-Walls");
        object->AddComponent(new Transform());
        TilemapCollider* collider = new TilemapCollider();
        collider->width = static_cast<int>(width);
        collider->height = static_cast<int>(height);
        // Each cell is one unit square, the size a tile has once pixel positions are divided by
        // tilewidth.
        collider->cellSize = Vec2{1.0f, 1.0f};
        collider->cells = std::move(data);
        object->AddComponent(collider);
        Add(object);
    }
}

void DeserializedScene::ReadObjectLayers(Stream& stream)
{
    Stream layers;
    if (!stream.Read("layers", layers) || !HasPlacedObjects(layers))
        return;
    // Positions are in map pixels: without a tile width they would land at infinity.
    float tileWidth = 0.0f;
    stream.Read("tilewidth", tileWidth);
    // "!(tileWidth > 0)" also rejects NaN.
    if (!(tileWidth > 0.0f) || std::isinf(tileWidth))
    {
        Trace(2) << "[DeserializedScene] Scene \"" << name
                 << "\" has no usable \"tilewidth\": its placed objects are skipped.\n";
        return;
    }

    ObjectFactorySystem* factory = Factory();
    for (Stream& layer : layers)
    {
        Stream placed;
        if (!layer.Read("objects", placed))
            continue;
        for (Stream& element : placed)
        {
            if (!HasRoom())
                return;
            std::string archetype;
            // The archetype comes from the template's base name, otherwise from "class", otherwise
            // from "type"; if none is present, it stays empty.
            if (element.Read("template", archetype))
                archetype = BaseName(archetype);
            else if (!element.Read("class", archetype))
                element.Read("type", archetype);

            Object* object = factory ? factory->MakeObject(archetype, false, "NULL") : nullptr;
            if (!object)
                object = new Object(archetype);

            Stream properties;
            if (element.Read("properties", properties))
            {
                for (Stream& property : properties)
                {
                    std::string componentName;
                    // Each property whose "propertytype" names a component configures that
                    // component, and a clone of its prototype is added when the object lacks one.
                    if (!property.Read("propertytype", componentName) || componentName.empty())
                        continue;
                    BaseComponent* component = object->GetComponent(componentName);
                    if (!component)
                    {
                        BaseComponent* prototype = factory ? factory->FindPrototype(componentName) : nullptr;
                        component = prototype ? prototype->Clone() : nullptr;
                        if (!component)
                        {
                            Trace(2) << "Failed to load component: \"" << componentName << "\" for object \""
                                     << archetype << "\".\n";
                            continue;
                        }
                        object->AddComponent(component);
                    }
                    Stream value;
                    if (property.Read("value", value))
                        component->Read(value);
                }
            }

            Transform* transform = dynamic_cast<Transform*>(object->GetComponent("Transform"));
            // A position needs a Transform, so one is cloned from its prototype when the archetype
            // had none.
            if (!transform)
            {
                BaseComponent* prototype = factory ? factory->FindPrototype("Transform") : nullptr;
                transform = prototype ? dynamic_cast<Transform*>(prototype->Clone()) : nullptr;
                if (transform)
                    object->AddComponent(transform);
                else
                    Trace(2) << "Failed to load component: \"Transform\" from object: \"" << object->name
                             << "\"\n";
            }
            if (transform)
            {
                float x = 0.0f, y = 0.0f;
                element.Read("x", x);
                element.Read("y", y);
                // The archetype's own translation is added as an offset, and the y axis is
                // flipped. With tilewidth 32, an object at x 64, y 96 over an archetype at (0, 0)
                // lands at (2, 1 - 3) = (2, -2).
                Vec2 archetypeTranslation = transform->GetWorldTranslation(false, false);
                transform->translation =
                    Vec2{x / tileWidth + archetypeTranslation.x, 1.0f - y / tileWidth + archetypeTranslation.y};
                transform->isDirty = true;
                // A priority of exactly -64 is left as it is; any other becomes minus the world y,
                // so y -2 gives 2.
                if (object->drawPriority != -64.0f)
                    object->drawPriority = -transform->GetWorldTranslation(false, false).y;
            }
            Add(object);
        }
    }
}
}
