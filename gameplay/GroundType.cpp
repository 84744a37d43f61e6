/*
 * Works out which ground the owning object stands on. Initialize reads a data file that maps each
 * tile sheet's tile indices to ground types into tileTypes. Each update finds the tile under the
 * object's world position in the first object named "TilemapRender-Ground" of the same manager,
 * then looks that tile up. Only when the result differs from the last one does it trace the change
 * and set the sound switch "Terrain" on the object's AudioEmitter. Names convert both ways through
 * one table indexed by the enum values.
 */
#include "gameplay/GroundType.h"

#include <algorithm>
#include <cctype>

#include "engine/DataName.h"
#include "engine/Object.h"
#include "engine/ObjectManager.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/TilemapRenderer.h"
#include "platform/SoundEngine.h"

namespace R37
{
namespace
{
// Each name sits at its enum value, so Grass (3) reads kTypeNames[3]. The order must match the
// enum, or both conversions go wrong.
const char* const kTypeNames[] = {"Invalid", "Dirt", "Flower", "Grass", "Stairs", "Stone"};
}

GroundType::GroundType() : BaseBehavior("GroundType") {}

GroundType::~GroundType() = default;

BaseComponent* GroundType::Clone() const
{
    // The copy keeps every field, including the loaded tileTypes and currentType; only name and
    // enabled are reset.
    GroundType* copy = new GroundType(*this);
    copy->name = "GroundType";
    copy->enabled = true;
    return copy;
}

void GroundType::Read(Stream& stream)
{
    stream.Read("Ground Type Info", groundTypeInfo);
}

void GroundType::Write(Stream& stream)
{
    stream.Write("Ground Type Info", groundTypeInfo);
}

void GroundType::Initialize()
{
    LoadGroundTypeInfo();
}

void GroundType::LoadGroundTypeInfo()
{
    // A refused data name loads nothing, so every later lookup falls through to Invalid.
    if (!AcceptDataName(groundTypeInfo, "GroundType", "ground type information", "the working directory"))
        return;
    Stream file(groundTypeInfo);
    Stream files;
    if (!file.IsValid() || !file.Read("Files", files))
        return;
    for (Stream& entry : files)
    {
        std::string sheetName;
        entry.Read("Filename", sheetName);
        std::map<unsigned int, Type> types;
        Stream tiles;
        if (entry.Read("Tiles", tiles))
        {
            for (Stream& tile : tiles)
            {
                // A tile without an index types nothing: a default index would type a tile by accident.
                unsigned int index = 0;
                if (!tile.Read("Index", index))
                    continue;
                std::string typeName;
                tile.Read("Type", typeName);
                // An unknown or missing "Type" text still records the index, mapped to Invalid.
                types.emplace(index, StringToGroundType(typeName));
            }
        }
        // A sheet entry without "Tiles" still gets an empty map, so its sheet is found but every
        // tile on it is Invalid.
        tileTypes.emplace(sheetName, std::move(types));
    }
}

GroundType::Type GroundType::GetCurrentGroundType() const
{
    Object* object = GetOwner();
    Transform* transform = object ? object->GetComponent<Transform>() : nullptr;
    auto* manager = object ? dynamic_cast<ObjectManager*>(object->owner) : nullptr;
    if (!transform || !manager)
        return Invalid;
    Object* ground = nullptr;
    // A linear scan repeated on every update; the first object with the layer name wins.
    for (Object* candidate : manager->objects)
    {
        if (candidate->name == "TilemapRender-Ground")
        {
            ground = candidate;
            break;
        }
    }
    TilemapRenderer* layer = ground ? ground->GetComponent<TilemapRenderer>() : nullptr;
    if (!layer)
        return Invalid;

    // A negative index means no tile lies under that position.
    const auto [index, sheetName] = layer->GetTileAt(transform->GetWorldTranslation(false, false));
    auto sheet = tileTypes.find(sheetName);
    if (index < 0 || sheet == tileTypes.end())
        return Invalid;
    auto tile = sheet->second.find(static_cast<unsigned int>(index));
    return tile == sheet->second.end() ? Invalid : tile->second;
}

void GroundType::Update(float)
{
    const Type type = GetCurrentGroundType();
    // Only a change of ground traces and sets the switch, so the sound engine is not told the same
    // terrain every frame.
    if (type == currentType)
        return;
    currentType = type;
    const std::string typeName = GroundTypeToString(type);
    Trace(1) << "[GroundType] Standing on \"" << typeName << "\"\n";

    Object* object = GetOwner();
    if (AudioEmitter* emitter = object ? object->GetComponent<AudioEmitter>() : nullptr)
        Platform::SetSoundSwitch("Terrain", typeName, emitter->id); // a refused switch changes nothing
}

GroundType::Type GroundType::StringToGroundType(const std::string& text)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Both sides are lowered before comparing. For example, "GRASS" becomes "grass" and matches
    // kTypeNames[3], giving Grass. The loop starts at Dirt, so "invalid" and any other text fall
    // through to Invalid.
    for (int type = Dirt; type <= Stone; ++type)
    {
        std::string known = kTypeNames[type];
        std::transform(known.begin(), known.end(), known.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == known)
            return static_cast<Type>(type);
    }
    return Invalid;
}

std::string GroundType::GroundTypeToString(Type type)
{
    // Values outside the enum read as "Invalid" instead of indexing past the table.
    return type >= Invalid && type <= Stone ? kTypeNames[type] : kTypeNames[Invalid];
}
}
