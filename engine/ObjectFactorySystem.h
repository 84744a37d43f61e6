// ObjectFactorySystem: turns archetype files ("Data/Objects/" + name + ".json") into objects. It owns one
// prototype per component class, found by exact name, and a cache of archetypes: object trees built once,
// never initialised, only copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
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

    // Builds the "Child Objects" of parent (Object::Read hands them over), within the limits below.
    void BuildChildren(Object& parent, Stream& childList);

    // How deep "Child Objects" may nest: each level is a recursion, and a deep enough file ran the stack out.
    // The levels are counted across archetype links: children copied from a base count from where they land.
    // A load thus recurses at most this many levels plus kMaxBaseChain loads, below the levels of the scene
    // object that asked for it.
    static constexpr int kMaxChildDepth = 64;
    // How many archetypes one may be built from through "Base Archetype" links: loading a base is a
    // recursion, and every link copies all the components before it.
    static constexpr int kMaxBaseChain = 64;
    // How many objects one request may make: the archetype trees it loads and the copy it hands out. Twenty
    // files whose two children are each based on the next made a million objects (1.4 GB). The game's
    // largest archetype (a menu) has 27 objects and its largest scene about 110: this leaves room for
    // content thousands of times larger, while one request costs some 60 MB at most.
    static constexpr size_t kMaxObjectsPerRequest = 65536;
    // Levels of "Child Objects" being built right now; BuildChildren refuses to go past kMaxChildDepth.
    int childDepth = 0;

    bool preloadInit = false;
    int32_t preloadCursor = -1; // -1 off, >= 0 next listing position, -2 finished
    std::vector<BaseComponent*> prototypes;
    std::vector<ArchetypeEntry> archetypes;

private:
    // One archetype being loaded; loads nest through bases and through children's bases.
    struct Load
    {
        std::string name;
        int childDepth = 0; // the level it started at: at 0 it is loaded as it would be on its own
        bool cut = false;   // a limit cut it where on its own it would not be: it is not cached
    };
    // Open while a public call runs: the outermost one starts the count of objects and, at its end,
    // deletes the archetypes built for one use.
    struct Request;

    void AddEnginePrototypes();
    // The cached archetype, loaded first when it is not cached yet; null when it cannot be had. It stays
    // the factory's: cached, or (when a limit cut it) kept until the request ends. baseChain receives the
    // number of archetypes it was built from.
    Object* FindArchetype(const std::string& archetypeName, int& baseChain);
    // Whether the cache holds an entry of that name (its archetype null for a failed load).
    bool Cached(const std::string& archetypeName, Object*& archetype, int& baseChain) const;
    // The outermost load, with nothing built around it: an archetype refused on the way for lying too
    // deep is loaded first on its own, then this one again, so that what is cached never depends on the
    // order archetypes are asked for in.
    Object* LoadAlone(const std::string& archetypeName, int& baseChain);
    Object* LoadArchetype(const std::string& archetypeName, int& baseChain);
    // As BuildObject; baseChain receives the number of archetypes the object was built from.
    Object* BuildObject(Stream& stream, std::string objectName, int& baseChain);
    // The object starts as a copy of the base, cut where its children would nest too deep; null when the
    // base cannot be had, its chain is already as long as allowed, or the request has no room for it.
    Object* MakeBase(const std::string& baseName, const std::string& objectName, int& baseChain);
    // Takes objects from the request's allowance; false (nothing taken) when fewer are left.
    bool Spend(size_t objects);
    // Marks the loads under way whose form a limit has just cut: all of them, or, for children nested too
    // deep, those that did not start at the top of a tree.
    void CutLoads(bool childrenTooDeep);
    // Appends to the cache; a later entry of the same name answers in place of an earlier one.
    void Remember(Object* archetype, const std::string& name, int baseChain = 0);
    // Name is the file name up to its last "."; only ".json" entries are archetypes.
    void PreloadEntry(const std::string& extension, const std::string& stem);

    // Where each name's latest entry sits in archetypes: a folder of thousands of archetypes is looked up
    // once per load and per link, and a walk of the whole cache each time made the preload quadratic.
    std::unordered_map<std::string, size_t> cacheIndex;
    std::vector<Load> loading;           // innermost last
    std::vector<std::string> tooDeep;    // loads refused for lying too deep, since the outermost began
    std::vector<Object*> builtForOneUse; // cut archetypes, deleted when the request ends
    int requests = 0;                    // public calls under way
    size_t objectsLeft = kMaxObjectsPerRequest;
};
}
