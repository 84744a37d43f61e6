#include "engine/DeserializedScene.h"

#include <cmath>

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

namespace R37
{
namespace
{
// "maps/sets/Grass.tsx" → "Grass": cut after the last "/" and before the last ".", each searched from
// the end down to the second character.
std::string BaseName(const std::string& path)
{
    std::string name = path;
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

ObjectFactorySystem* Factory()
{
    return EngineCore::GetInstance().GetSystem<ObjectFactorySystem>();
}
}

DeserializedScene::DeserializedScene(const std::string& sceneName) : BaseScene(sceneName) {}

DeserializedScene::~DeserializedScene() = default;

void DeserializedScene::Initialize()
{
    if (!IsSafeDataName(name))
    {
        Trace(2) << "[DeserializedScene] Refused scene name \"" << name << "\".\n";
        return;
    }
    Stream stream("Data/Scenes/" + name + ".json");
    if (!stream.IsValid())
    {
        Trace(2) << "Failed to open file: \"" << name << "\"";
        return;
    }
    reading = {name};
    objectsAdded = 0;
    full = false;
    Read(stream);
    reading.clear();
}

bool DeserializedScene::HasRoom()
{
    if (objectsAdded < kMaxObjects)
        return true;
    if (!full)
        Trace(2) << "[DeserializedScene] Scene \"" << name << "\" reaches the " << kMaxObjects
                 << " objects a scene may hold; the rest of its objects are skipped.\n";
    full = true;
    return false;
}

void DeserializedScene::Add(Object* object)
{
    const size_t count = object->CountTree();
    if (count > kMaxObjects - objectsAdded)
    {
        Object::DeleteTree(object);
        objectsAdded = kMaxObjects;
        HasRoom();
        return;
    }
    objectsAdded += count;
    manager.AddObject(object);
}

void DeserializedScene::Read(Stream& stream)
{
    std::vector<std::string> otherScenes;
    stream.Read("Other Scenes", otherScenes);
    for (const std::string& other : otherScenes)
    {
        if (!IsSafeDataName(other))
        {
            Trace(2) << "[DeserializedScene] Refused scene name \"" << other << "\".\n";
            continue;
        }
        if (reading.count(other))
        {
            Trace(2) << "[DeserializedScene] Scene \"" << other
                     << "\" is already being read: its \"Other Scenes\" form a cycle; skipped.\n";
            continue;
        }
        Stream otherStream("Data/Scenes/" + other + ".json");
        if (!otherStream.IsValid())
        {
            Trace(2) << "Failed to open file: \"" << other << "\"";
            continue;
        }
        reading.insert(other);
        Read(otherStream);
        reading.erase(other);
    }

    Stream objectList;
    if (stream.Read("Objects", objectList))
        if (ObjectFactorySystem* factory = Factory())
            for (Stream& element : objectList)
            {
                if (!HasRoom())
                    break;
                Add(factory->BuildObject(element, "NULL"));
            }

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
        if (layerName == "Walls" || layerName == "Prototype")
            continue;
        std::vector<unsigned int> data;
        if (!layer.Read("data", data) || data.empty())
            continue;
        unsigned int width = 0, height = 0;
        layer.Read("width", width);
        layer.Read("height", height);
        if (width == 0 || data.size() < static_cast<size_t>(width) * height)
        {
            Trace(2) << "[DeserializedScene] Layer \"" << layerName << "\" of \"" << name
                     << "\" holds fewer tiles than its size; skipped.\n";
            continue;
        }
        if (!HasRoom())
            return;

        Object* object = new Object("TilemapRender-" + layerName);
        object->drawPriority = static_cast<float>(layerIndex - 1000);
        ++layerIndex;
        object->AddComponent(new Transform());
        TilemapRenderer* renderer = new TilemapRenderer();
        renderer->width = static_cast<int>(width);
        renderer->height = static_cast<int>(height);
        renderer->tiles.reserve(data.size());
        for (unsigned int id : data)
            renderer->tiles.push_back(static_cast<int>(id & kTileIdMask));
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
                Vec2 archetypeTranslation = transform->GetWorldTranslation(false, false);
                transform->translation =
                    Vec2{x / tileWidth + archetypeTranslation.x, 1.0f - y / tileWidth + archetypeTranslation.y};
                transform->isDirty = true;
                if (object->drawPriority != -64.0f)
                    object->drawPriority = -transform->GetWorldTranslation(false, false).y;
            }
            Add(object);
        }
    }
}
}
