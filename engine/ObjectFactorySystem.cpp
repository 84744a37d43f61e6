#include "engine/ObjectFactorySystem.h"

#include <filesystem>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/CircleCollider.h"
#include "engine/DataName.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/RectangleCollider.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/Transform.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAnimator.h"
#include "engine/graphics/CommandAnimator.h"
#include "engine/graphics/ParticleEmitter.h"
#include "engine/graphics/UISprite.h"
#include "engine/graphics/UIText.h"

namespace R37
{
namespace
{
const char* const kArchetypeFolder = "Data/Objects/";

// Children before their parent; archetype trees are owned by the cache, not by their objects.
void TakeDown(Object* object)
{
    for (Object* child : object->children)
        TakeDown(child);
    object->Exit();
    delete object;
}

// Takes down what lies more than `levels` levels below object; true when anything was.
bool CutBelow(Object* object, int levels)
{
    if (levels <= 0)
    {
        bool any = !object->children.empty();
        for (Object* child : object->children)
            TakeDown(child);
        object->children.clear();
        return any;
    }
    bool any = false;
    for (Object* child : object->children)
        any = CutBelow(child, levels - 1) || any;
    return any;
}

void LogPreloadFailure(const std::error_code& error)
{
    Trace(2) << "[ObjectFactorySystem] Failed to list \"" << kArchetypeFolder << "\" (" << error.message()
             << "); preloading skipped.\n";
}
}

ObjectFactorySystem::ObjectFactorySystem() : BaseSystem("ObjectFactorySystem") {}

ObjectFactorySystem::~ObjectFactorySystem()
{
    Exit();
}

void ObjectFactorySystem::Read(Stream& stream)
{
    stream.Read("PreloadInit", preloadInit);
    bool preloadUpdate = preloadCursor != -1;
    stream.Read("PreloadUpdate", preloadUpdate);
    if (preloadUpdate)
        preloadCursor = 0;
}

void ObjectFactorySystem::Initialize()
{
    AddEnginePrototypes();
    if (!preloadInit)
        return;
    std::error_code error;
    std::filesystem::directory_iterator entry(kArchetypeFolder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
    {
        const std::filesystem::path& path = entry->path();
        PreloadEntry(path.extension().string(), path.stem().string());
    }
    if (error)
        LogPreloadFailure(error);
}

void ObjectFactorySystem::Update(float)
{
    if (preloadCursor < 0)
        return;
    // The whole folder was preloaded at Initialize: walking it again would retry every failed name.
    if (preloadInit)
    {
        preloadCursor = -2;
        return;
    }
    // The folder is listed again every frame: each entry, archetype or not, costs one frame.
    std::error_code error;
    std::filesystem::directory_iterator entry(kArchetypeFolder, error);
    for (int32_t position = 0; !error && entry != std::filesystem::directory_iterator(); ++position)
    {
        if (position == preloadCursor)
        {
            const std::filesystem::path& path = entry->path();
            PreloadEntry(path.extension().string(), path.stem().string());
            ++preloadCursor;
            return;
        }
        entry.increment(error);
    }
    if (error)
        LogPreloadFailure(error);
    preloadCursor = -2;
}

void ObjectFactorySystem::PreloadEntry(const std::string& extension, const std::string& stem)
{
    if (extension == ".json")
        MakeObject(stem, true, "NULL");
}

void ObjectFactorySystem::Exit()
{
    ClearArchetypes();
    std::vector<BaseComponent*> doomed;
    doomed.swap(prototypes);
    for (BaseComponent* prototype : doomed)
        delete prototype;
}

void ObjectFactorySystem::DrawImGui()
{
    for (size_t i = 0; i < archetypes.size(); ++i)
        ImGui::Text("%2.i. %s", static_cast<int>(i + 1), archetypes[i].name.c_str());
}

void ObjectFactorySystem::AddEnginePrototypes()
{
    // The engine's own components, after the game's; later parts of the engine append theirs here.
    AddPrototype(new Transform());
    AddPrototype(new Physics());
    AddPrototype(new RectangleCollider());
    AddPrototype(new CircleCollider());
    AddPrototype(new Sprite());
    AddPrototype(new SpriteAnimator());
    AddPrototype(new ParticleEmitter());
    AddPrototype(new UIText());
    AddPrototype(new UISprite());
    AddPrototype(new CommandAnimator());
    AddPrototype(new AudioEmitter());
}

void ObjectFactorySystem::AddPrototype(BaseComponent* prototype)
{
    if (prototype)
        prototypes.push_back(prototype);
}

BaseComponent* ObjectFactorySystem::FindPrototype(const std::string& componentName) const
{
    for (BaseComponent* prototype : prototypes)
        if (prototype->name == componentName)
            return prototype;
    return nullptr;
}

Object* ObjectFactorySystem::MakeObject(const std::string& archetypeName, bool cacheOnly,
                                        const std::string& newName)
{
    int baseChain = 0;
    Object* archetype = FindArchetype(archetypeName, baseChain);
    if (!archetype || cacheOnly)
        return nullptr;
    return newName == "NULL" ? new Object(*archetype) : new Object(*archetype, newName);
}

Object* ObjectFactorySystem::FindArchetype(const std::string& archetypeName, int& baseChain)
{
    // A failed load keeps its null entry, which answers every later request until the cache is
    // cleared: a name asked for every frame must not grow the cache and the log every frame.
    for (auto entry = archetypes.rbegin(); entry != archetypes.rend(); ++entry)
    {
        if (entry->name == archetypeName)
        {
            baseChain = entry->baseChain;
            return entry->archetype;
        }
    }
    return LoadArchetype(archetypeName, baseChain);
}

Object* ObjectFactorySystem::LoadArchetype(const std::string& archetypeName, int& baseChain)
{
    if (building.count(archetypeName))
    {
        Trace(2) << "[ObjectFactorySystem] Archetype \"" << archetypeName
                 << "\" is based on itself; its base starts empty.\n";
        return nullptr;
    }
    // Each archetype loaded while another is being built is one more level of recursion. Not cached:
    // asked for on its own later, it loads.
    if (building.size() >= static_cast<size_t>(kMaxBaseChain))
    {
        Trace(2) << "[ObjectFactorySystem] Archetype \"" << archetypeName << "\" lies more than " << kMaxBaseChain
                 << " archetypes deep; it is not loaded here.\n";
        return nullptr;
    }
    if (!IsSafeDataName(archetypeName))
    {
        Trace(2) << "[ObjectFactorySystem] Refused archetype name outside \"" << kArchetypeFolder << "\": \""
                 << archetypeName << "\"\n";
        Trace(2) << "[ObjectFactorySystem] Failed to make object out of: \"" << archetypeName << "\"\n";
        archetypes.push_back({nullptr, archetypeName});
        return nullptr;
    }
    Stream stream(kArchetypeFolder + archetypeName + ".json");
    if (!stream.IsValid())
    {
        Trace(2) << "[ObjectFactorySystem] Failed to make object out of: \"" << archetypeName << "\"\n";
        archetypes.push_back({nullptr, archetypeName});
        return nullptr;
    }
    building.insert(archetypeName);
    Object* archetype = BuildObject(stream, "NULL", baseChain);
    building.erase(archetypeName);
    archetypes.push_back({archetype, archetypeName, baseChain});
    return archetype;
}

Object* ObjectFactorySystem::BuildObject(Stream& stream, std::string objectName)
{
    int baseChain = 0;
    return BuildObject(stream, std::move(objectName), baseChain);
}

Object* ObjectFactorySystem::MakeBase(const std::string& baseName, const std::string& objectName, int& baseChain)
{
    Object* base = FindArchetype(baseName, baseChain);
    if (!base)
        return nullptr;
    if (baseChain >= kMaxBaseChain)
    {
        Trace(2) << "[ObjectFactorySystem] Base archetype \"" << baseName << "\" is built from " << baseChain
                 << " archetypes already; a chain of \"Base Archetype\" links is not followed further.\n";
        return nullptr;
    }
    Object* object = objectName == "NULL" ? new Object(*base) : new Object(*base, objectName);
    // The base's children now hang at this object's level, which counts towards the limit.
    if (CutBelow(object, kMaxChildDepth - childDepth))
        Trace(2) << "[ObjectFactorySystem] \"Child Objects\" of base \"" << baseName << "\" nest deeper than "
                 << kMaxChildDepth << " levels here; they are skipped.\n";
    return object;
}

Object* ObjectFactorySystem::BuildObject(Stream& stream, std::string objectName, int& baseChain)
{
    if (objectName == "NULL")
        stream.Read("Object Name", objectName);

    Object* object = nullptr;
    std::string baseName;
    baseChain = 1;
    if (stream.Read("Base Archetype", baseName))
    {
        int chainBelow = 0;
        object = MakeBase(baseName, objectName, chainBelow);
        if (object)
            baseChain += chainBelow;
        else
            Trace(2) << "[ObjectFactorySystem] Failed to make base object out of: \"" << baseName << "\"\n";
    }
    if (!object)
        object = new Object(objectName);

    object->Read(stream);

    Stream blocks;
    if (!stream.Read("Components", blocks))
        return object;
    if (!blocks.Json()->is_array())
    {
        Stream::LogError("[Stream] Failed to read in variable \"Components\".\n");
        return object;
    }
    for (Stream& block : blocks)
    {
        std::string componentName;
        bool remove = false;
        block.Read("Component Name", componentName);
        block.Read("Remove", remove);
        if (remove)
        {
            std::vector<BaseComponent*>& list = object->components;
            for (size_t i = 0; i < list.size();)
            {
                if (list[i]->name != componentName)
                {
                    ++i;
                    continue;
                }
                BaseComponent* removed = list[i];
                removed->Exit();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                delete removed;
            }
            continue;
        }

        bool forceNew = false;
        block.Read("Force New", forceNew);
        BaseComponent* component = forceNew ? nullptr : object->GetComponent(componentName);
        if (component)
            component->Read(block);
        else
        {
            BaseComponent* prototype = FindPrototype(componentName);
            component = prototype ? prototype->Clone() : nullptr;
            if (!component)
            {
                Trace(2) << "[ObjectFactorySystem] Failed to load component: \"" << componentName
                         << "\" for object: \"" << objectName << "\"\n";
                continue;
            }
            component->Read(block); // before attaching: a component's Read uses only the JSON
            object->AddComponent(component);
        }
        block.Read("Enabled", component->enabled);
    }
    return object;
}

void ObjectFactorySystem::ClearArchetypes()
{
    std::vector<ArchetypeEntry> doomed;
    doomed.swap(archetypes);
    for (ArchetypeEntry& entry : doomed)
        if (entry.archetype)
            TakeDown(entry.archetype);
}
}
