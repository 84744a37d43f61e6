// ObjectFactorySystem: turns archetype files ("Data/Objects/" + name + ".json") into objects. It owns one
// prototype per component class, found by exact name, and a cache of archetypes: object trees built once,
// never initialised, only copied.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/BaseSystem.h"

namespace R37
{
class BaseComponent;
class Object;
class Stream;

class ObjectFactorySystem : public BaseSystem
{
public:
    struct ArchetypeEntry
    {
        Object* archetype = nullptr; // owned; null records a failed load
        std::string name;            // the name it was requested under, e.g. "UI/Goal/BaseBar"
        int baseChain = 0;           // archetypes its root was built from, itself included
    };

    ObjectFactorySystem();
    ~ObjectFactorySystem() override;

    void Read(Stream& stream) override; // "PreloadInit", "PreloadUpdate"
    void Initialize() override;         // engine prototypes, then the optional preload
    void Update(float dt) override;     // gradual preloading, one folder entry a frame
    void Exit() override;
    void DrawImGui() override;

    // A new object owned by the caller, or null when the archetype cannot be loaded (logged).
    // With cacheOnly the archetype is only loaded; newName other than "NULL" renames the copy.
    Object* MakeObject(const std::string& archetypeName, bool cacheOnly = false,
                       const std::string& newName = "NULL");
    // Never null: what cannot be built from the data is logged and skipped.
    Object* BuildObject(Stream& stream, std::string objectName);
    // Exits and deletes every cached archetype with its child tree; the next request reads the file again.
    void ClearArchetypes();

    // Takes ownership; the game's registry and Initialize append, nothing removes before Exit.
    void AddPrototype(BaseComponent* prototype);
    // The first prototype with exactly this name, or null.
    BaseComponent* FindPrototype(const std::string& componentName) const;

    // How deep "Child Objects" may nest: each level is a recursion, and a deep enough file ran the stack out.
    // The levels are counted across archetype links: children copied from a base count from where they land.
    static constexpr int kMaxChildDepth = 64;
    // How many archetypes one may be built from through "Base Archetype" links: loading a base is a
    // recursion, and every link copies all the components before it.
    static constexpr int kMaxBaseChain = 64;
    // Levels of "Child Objects" being built right now; Object::Read refuses to go past kMaxChildDepth.
    int childDepth = 0;

    bool preloadInit = false;
    int32_t preloadCursor = -1; // -1 off, >= 0 next listing position, -2 finished
    std::vector<BaseComponent*> prototypes;
    std::vector<ArchetypeEntry> archetypes;

private:
    void AddEnginePrototypes();
    // The cached archetype, loaded first when it is not cached yet; null when it cannot be had.
    // baseChain receives the entry's chain.
    Object* FindArchetype(const std::string& archetypeName, int& baseChain);
    Object* LoadArchetype(const std::string& archetypeName, int& baseChain);
    // As BuildObject; baseChain receives the number of archetypes the object was built from.
    Object* BuildObject(Stream& stream, std::string objectName, int& baseChain);
    // The object starts as a copy of the base, cut where its children would nest too deep; null when the
    // base cannot be had or its chain is already as long as allowed.
    Object* MakeBase(const std::string& baseName, const std::string& objectName, int& baseChain);
    // Name is the file name up to its last "."; only ".json" entries are archetypes.
    void PreloadEntry(const std::string& extension, const std::string& stem);
    // Names whose files are being built right now: a base naming one of them would recurse forever.
    std::set<std::string> building;
};
}
