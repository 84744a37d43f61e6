#include "engine/ObjectFactorySystem.h"

#include <algorithm>
#include <filesystem>
#include <set>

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

// Takes down what lies more than `levels` levels below object; true when anything was.
bool CutBelow(Object* object, int levels)
{
    if (levels <= 0)
    {
        bool any = !object->children.empty();
        for (Object* child : object->children)
            Object::DeleteTree(child);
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

struct ObjectFactorySystem::Request
{
    explicit Request(ObjectFactorySystem& factory_) : factory(factory_)
    {
        if (factory.requests++ == 0)
            factory.objectsLeft = kMaxObjectsPerRequest;
    }
    ~Request()
    {
        if (--factory.requests > 0)
            return;
        for (Object* archetype : factory.builtForOneUse)
            Object::DeleteTree(archetype);
        factory.builtForOneUse.clear();
    }
    ObjectFactorySystem& factory;
};

Object* ObjectFactorySystem::MakeObject(const std::string& archetypeName, bool cacheOnly,
                                        const std::string& newName)
{
    Request request(*this);
    int baseChain = 0;
    Object* archetype = FindArchetype(archetypeName, baseChain);
    if (!archetype || cacheOnly)
        return nullptr;
    if (!Spend(archetype->CountTree()))
    {
        Trace(2) << "[ObjectFactorySystem] \"" << archetypeName << "\" would pass the " << kMaxObjectsPerRequest
                 << " objects one request may make; no object is made of it.\n";
        return nullptr;
    }
    return newName == "NULL" ? new Object(*archetype) : new Object(*archetype, newName);
}

bool ObjectFactorySystem::Cached(const std::string& archetypeName, Object*& archetype, int& baseChain) const
{
    const auto found = cacheIndex.find(archetypeName);
    if (found == cacheIndex.end() || found->second >= archetypes.size())
        return false;
    const ArchetypeEntry& entry = archetypes[found->second];
    archetype = entry.archetype;
    baseChain = entry.baseChain;
    return true;
}

void ObjectFactorySystem::Remember(Object* archetype, const std::string& name, int baseChain)
{
    cacheIndex[name] = archetypes.size();
    archetypes.push_back({archetype, name, baseChain});
}

Object* ObjectFactorySystem::FindArchetype(const std::string& archetypeName, int& baseChain)
{
    // A failed load keeps its null entry, which answers every later request until the cache is
    // cleared: a name asked for every frame must not grow the cache and the log every frame.
    Object* archetype = nullptr;
    if (Cached(archetypeName, archetype, baseChain))
        return archetype;
    return loading.empty() ? LoadAlone(archetypeName, baseChain) : LoadArchetype(archetypeName, baseChain);
}

Object* ObjectFactorySystem::LoadAlone(const std::string& archetypeName, int& baseChain)
{
    // As at the top of a tree: a scene object's child asking for its base would otherwise cut the
    // base's own children. The copy is cut to fit where it lands (MakeBase).
    const int depthAbove = childDepth;
    childDepth = 0;
    // The deepest first, then those that needed them: each file of a long chain is read about twice.
    std::vector<std::string> waiting{archetypeName};
    std::set<std::string> queued{archetypeName};
    for (;;)
    {
        const std::string next = waiting.back();
        int chain = 0;
        Object* archetype = nullptr;
        tooDeep.clear();
        if (!Cached(next, archetype, chain)) // one loaded before it in this loop may have loaded it
            archetype = LoadArchetype(next, chain);
        std::vector<std::string> refused;
        refused.swap(tooDeep);
        std::sort(refused.begin(), refused.end());
        refused.erase(std::unique(refused.begin(), refused.end()), refused.end());
        bool more = false;
        for (const std::string& deeper : refused)
        {
            if (!queued.insert(deeper).second)
                continue;
            waiting.push_back(deeper);
            more = true;
        }
        if (more)
            continue; // they first; this one again after them
        // Refused although loaded on its own before: the links go round through more archetypes than
        // the limit, and no order gives them a whole form. The form this order gave is kept, as a short
        // ring's is, so that asking again costs no more loads and no more lines.
        for (const std::string& deeper : refused)
            Trace(2) << "[ObjectFactorySystem] Archetype \"" << deeper << "\" lies more than " << kMaxBaseChain
                     << " archetypes deep; it is not loaded here.\n";
        if (!refused.empty() && !builtForOneUse.empty() && builtForOneUse.back() == archetype)
        {
            builtForOneUse.pop_back();
            Remember(archetype, next, chain);
        }
        waiting.pop_back();
        if (waiting.empty())
        {
            childDepth = depthAbove;
            baseChain = chain;
            return archetype;
        }
    }
}

Object* ObjectFactorySystem::LoadArchetype(const std::string& archetypeName, int& baseChain)
{
    for (const Load& load : loading)
    {
        if (load.name == archetypeName)
        {
            Trace(2) << "[ObjectFactorySystem] Archetype \"" << archetypeName
                     << "\" is based on itself; its base starts empty.\n";
            return nullptr;
        }
    }
    // Each archetype loaded while another is being built is one more level of recursion: this one is
    // loaded on its own once the outermost load is done, and the loads around it again after that.
    if (loading.size() >= static_cast<size_t>(kMaxBaseChain))
    {
        tooDeep.push_back(archetypeName);
        CutLoads(false);
        return nullptr;
    }
    if (!IsSafeDataName(archetypeName))
    {
        Trace(2) << "[ObjectFactorySystem] Refused archetype name outside \"" << kArchetypeFolder << "\": \""
                 << archetypeName << "\"\n";
        Trace(2) << "[ObjectFactorySystem] Failed to make object out of: \"" << archetypeName << "\"\n";
        Remember(nullptr, archetypeName);
        return nullptr;
    }
    if (objectsLeft == 0)
    {
        Trace(2) << "[ObjectFactorySystem] Archetype \"" << archetypeName
                 << "\" is not loaded: the request has made the " << kMaxObjectsPerRequest << " objects it may.\n";
        CutLoads(false);
        return nullptr;
    }
    Stream stream(kArchetypeFolder + archetypeName + ".json");
    if (!stream.IsValid())
    {
        Trace(2) << "[ObjectFactorySystem] Failed to make object out of: \"" << archetypeName << "\"\n";
        Remember(nullptr, archetypeName);
        return nullptr;
    }
    loading.push_back({archetypeName, childDepth, false});
    Object* archetype = BuildObject(stream, "NULL", baseChain);
    const bool cut = loading.back().cut;
    loading.pop_back();
    if (cut)
        builtForOneUse.push_back(archetype);
    else
        Remember(archetype, archetypeName, baseChain);
    return archetype;
}

bool ObjectFactorySystem::Spend(size_t objects)
{
    if (objects > objectsLeft)
    {
        CutLoads(false);
        return false;
    }
    objectsLeft -= objects;
    return true;
}

void ObjectFactorySystem::CutLoads(bool childrenTooDeep)
{
    for (Load& load : loading)
        if (!childrenTooDeep || load.childDepth > 0)
            load.cut = true;
}

Object* ObjectFactorySystem::BuildObject(Stream& stream, std::string objectName)
{
    Request request(*this);
    int baseChain = 0;
    return BuildObject(stream, std::move(objectName), baseChain);
}

void ObjectFactorySystem::BuildChildren(Object& parent, Stream& childList)
{
    if (childDepth >= kMaxChildDepth)
    {
        Trace(2) << "[ObjectFactorySystem] \"Child Objects\" of \"" << parent.name << "\" nest deeper than "
                 << kMaxChildDepth << " levels; they are skipped.\n";
        CutLoads(true);
        return;
    }
    Request request(*this);
    ++childDepth;
    for (Stream& element : childList)
    {
        if (objectsLeft == 0)
        {
            Trace(2) << "[ObjectFactorySystem] \"Child Objects\" of \"" << parent.name << "\" pass the "
                     << kMaxObjectsPerRequest << " objects one request may make; the rest are skipped.\n";
            CutLoads(false);
            break;
        }
        Object* child = BuildObject(element, "NULL");
        child->parent = &parent;
        parent.children.push_back(child);
    }
    --childDepth;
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
    if (!Spend(base->CountTree()))
    {
        Trace(2) << "[ObjectFactorySystem] Base archetype \"" << baseName << "\" would pass the "
                 << kMaxObjectsPerRequest << " objects one request may make; it is not copied here.\n";
        return nullptr;
    }
    Object* object = objectName == "NULL" ? new Object(*base) : new Object(*base, objectName);
    // The base's children now hang at this object's level, which counts towards the limit.
    if (CutBelow(object, kMaxChildDepth - childDepth))
    {
        Trace(2) << "[ObjectFactorySystem] \"Child Objects\" of base \"" << baseName << "\" nest deeper than "
                 << kMaxChildDepth << " levels here; they are skipped.\n";
        CutLoads(true);
    }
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
        else if (tooDeep.empty() || tooDeep.back() != baseName) // one refused for lying too deep comes again
            Trace(2) << "[ObjectFactorySystem] Failed to make base object out of: \"" << baseName << "\"\n";
    }
    if (!object)
    {
        // Callers see that the request has an object left; a base refused for want of room may have used
        // the last ones on the way, and the object is still made.
        if (objectsLeft > 0)
            --objectsLeft;
        object = new Object(objectName);
    }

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
    cacheIndex.clear();
    for (ArchetypeEntry& entry : doomed)
        if (entry.archetype)
            Object::DeleteTree(entry.archetype);
}
}
