#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::DerivedProbe;
using R37::Testing::LogCapture;
using R37::Testing::Probe;
using R37::Testing::ProbeCalls;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

std::vector<std::string> CacheNames(const ObjectFactorySystem& factory)
{
    std::vector<std::string> names;
    for (const auto& entry : factory.archetypes)
        names.push_back(entry.archetype ? entry.name : entry.name + "(failed)");
    return names;
}

int ValueOf(BaseComponent* component)
{
    return static_cast<Probe*>(component)->value;
}

// Frees an object tree handed out by the factory (a manager would own it in the game).
void DeleteTree(Object* object)
{
    if (!object)
        return;
    for (Object* child : object->children)
        DeleteTree(child);
    object->Exit();
    delete object;
}

// A factory in the engine's system list (children are built through it), working in a temporary
// folder that holds the test's archetype files.
class ObjectFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        factory = EngineCore::GetInstance().AddSystem(new ObjectFactorySystem());
        factory->AddPrototype(new Probe());
        factory->AddPrototype(new Probe("Other"));
        factory->AddPrototype(new DerivedProbe());
        factory->Initialize();
        ProbeCalls().clear();
    }
    void TearDown() override
    {
        std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
        systems.erase(std::remove(systems.begin(), systems.end(), factory), systems.end());
        factory->Exit();
        delete factory;
    }
    void Archetype(const std::string& name, const std::string& json)
    {
        folder.Write("Data/Objects/" + name + ".json", json);
    }

    TempFolder folder;
    WorkingDirectory workingDirectory{folder.path};
    ObjectFactorySystem* factory = nullptr;
};
}

TEST_F(ObjectFactoryTest, ArchetypeIsReadOnceAndCopiedUntilCleared)
{
    Archetype("Player", R"({"Object Name": "Player", "Components": [{"Component Name": "Probe", "Value": 1}]})");
    Object* first = factory->MakeObject("Player");
    Archetype("Player", R"({"Object Name": "Player", "Components": [{"Component Name": "Probe", "Value": 2}]})");
    Object* second = factory->MakeObject("Player");
    Object* hero = factory->MakeObject("Player", false, "Hero");

    ASSERT_TRUE(first && second && hero);
    EXPECT_EQ(first->name, "Player");
    EXPECT_EQ(hero->name, "Hero");
    EXPECT_NE(first->id, second->id);
    EXPECT_NE(first->components[0], second->components[0]);
    EXPECT_NE(first->components[0]->id, second->components[0]->id);
    EXPECT_EQ(ValueOf(second->components[0]), 1) << "the file is read once";
    EXPECT_EQ(factory->MakeObject("Player", true), nullptr) << "cache only returns nothing";
    EXPECT_EQ(CacheNames(*factory), std::vector<std::string>{"Player"});

    factory->ClearArchetypes();
    EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Exit Probe:1", "~Probe:1"}))
        << "cached components exit without having been initialised";
    EXPECT_TRUE(factory->archetypes.empty());
    Object* reloaded = factory->MakeObject("Player");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(ValueOf(reloaded->components[0]), 2) << "cleared: the file is read again";
    for (Object* object : {first, second, hero, reloaded})
        DeleteTree(object);
}

TEST_F(ObjectFactoryTest, AMissingArchetypeKeepsOneNullEntryAndIsLoggedOnceUntilCleared)
{
    struct Case
    {
        std::string archetype;
        std::string logged;
    };
    const Case cases[] = {
        {"Ghost", "[Stream] Failed to open \"Data/Objects/Ghost.json\".\n"},
        {"Broken", "[Stream] Incorrect json format"},
        {"../Outside", "[ObjectFactorySystem] Refused archetype name"},
    };
    Archetype("Broken", "{");
    for (const Case& c : cases)
    {
        LogCapture log(TraceWarning);
        for (int frame = 0; frame < 60; ++frame)
        {
            EXPECT_EQ(factory->MakeObject(c.archetype), nullptr) << c.archetype;
            EXPECT_EQ(factory->MakeObject(c.archetype, true), nullptr) << c.archetype;
        }
        const std::string text = log.Text();
        EXPECT_EQ(Count(text, "[ObjectFactorySystem] Failed to make object out of: \"" + c.archetype + "\"\n"), 1u)
            << text;
        EXPECT_EQ(Count(text, c.logged), 1u) << text;
    }
    EXPECT_EQ(CacheNames(*factory), (std::vector<std::string>{"Ghost(failed)", "Broken(failed)", "../Outside(failed)"}));

    // A file that appears later is read once the cache is cleared (the developers' reload).
    Archetype("Ghost", R"({"Object Name": "Boo"})");
    Object* early = factory->MakeObject("Ghost");
    EXPECT_EQ(early, nullptr) << "not looked for again before the cache is cleared";
    DeleteTree(early);
    factory->ClearArchetypes();
    Object* ghost = factory->MakeObject("Ghost");
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->name, "Boo");
    DeleteTree(ghost);
}

// Base three levels deep; overrides in place, Force New, removal of adjacent duplicates, a component
// without a prototype, a block's Enabled, and children from the base and from a child's own archetype.
TEST_F(ObjectFactoryTest, BasesOverridesRemovalsAndChildren)
{
    Archetype("Base", R"({"Object Name": "Base", "Draw Priority": 3,
        "Child Objects": [{"Object Name": "BaseChild"}],
        "Components": [{"Component Name": "Probe", "Value": 1, "Text": "base"},
                       {"Component Name": "Other", "Value": 5},
                       {"Component Name": "Other", "Force New": true, "Value": 6}]})");
    Archetype("Middle", R"({"Base Archetype": "Base", "Object Name": "Middle",
        "Child Objects": [{"Object Name": "MiddleChild", "Base Archetype": "Sub/Leaf"}],
        "Components": [{"Component Name": "Probe", "Value": 2}]})");
    Archetype("Sub/Leaf", R"({"Object Name": "Leaf",
        "Components": [{"Component Name": "Transform", "Translation": [1, 2]}]})");
    Archetype("Top", R"({"Base Archetype": "Middle", "Object Name": "Top",
        "Components": [{"Component Name": "Probe", "Force New": true, "Value": 3},
                       {"Component Name": "Other", "Remove": true, "Value": 99},
                       {"Component Name": "Nothing", "Value": 7},
                       {"Component Name": "DerivedProbe", "Value": 4, "Enabled": false}]})");

    LogCapture log(TraceWarning);
    Object* top = factory->MakeObject("Top");
    ASSERT_TRUE(top);
    EXPECT_EQ(log.Text(), "[ObjectFactorySystem] Failed to load component: \"Nothing\" for object: \"Top\"\n");
    EXPECT_EQ(CacheNames(*factory), (std::vector<std::string>{"Base", "Sub/Leaf", "Middle", "Top"}));

    EXPECT_EQ(top->name, "Top");
    EXPECT_FLOAT_EQ(top->drawPriority, 3);
    ASSERT_EQ(top->components.size(), 3u) << "both Other components removed";
    Probe* inherited = static_cast<Probe*>(top->components[0]);
    EXPECT_EQ(inherited->value, 2) << "overridden in place by the middle archetype";
    EXPECT_EQ(inherited->text, "base") << "keys absent from an override keep the base's value";
    EXPECT_EQ(ValueOf(top->components[1]), 3);
    EXPECT_FALSE(static_cast<Probe*>(top->components[1])->readWithOwner)
        << "new components read before they are attached";
    EXPECT_EQ(top->components[2]->name, "DerivedProbe");
    EXPECT_FALSE(top->components[2]->enabled) << "a block's Enabled applies to its component only";
    EXPECT_TRUE(top->components[0]->enabled);
    for (BaseComponent* component : top->components)
        EXPECT_EQ(component->owner, top);

    ASSERT_EQ(top->children.size(), 2u);
    EXPECT_EQ(top->children[0]->name, "BaseChild") << "base children come first";
    Object* leaf = top->children[1];
    EXPECT_EQ(leaf->name, "MiddleChild");
    EXPECT_EQ(leaf->parent, top);
    Transform* transform = leaf->GetComponent<Transform>();
    ASSERT_TRUE(transform);
    EXPECT_FLOAT_EQ(transform->translation.y, 2);

    Object* base = factory->MakeObject("Base");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->name, "Base");
    EXPECT_EQ(base->components.size(), 3u) << "the cached base is untouched by derived archetypes";
    EXPECT_EQ(ValueOf(base->components[0]), 1);
    DeleteTree(top);
    DeleteTree(base);
}

TEST_F(ObjectFactoryTest, EnabledFlagThroughBaseArchetypes)
{
    Archetype("Off", R"({"Object Name": "Off", "Enabled": false, "Child Objects": []})");
    Archetype("Named", R"({"Base Archetype": "Off", "Object Name": "Named"})");
    Archetype("Unnamed", R"({"Base Archetype": "Off"})");
    Archetype("Switched", R"({"Base Archetype": "Off", "Enabled": true})");
    struct Case
    {
        std::string archetype;
        std::string newName;
        std::string name;
        bool enabled;
    };
    const Case cases[] = {
        {"Off", "NULL", "Off", false},
        {"Off", "Renamed", "Renamed", true},
        {"Named", "NULL", "Named", true},
        {"Unnamed", "NULL", "Off", false},
        {"Switched", "NULL", "Off", true},
    };
    for (const Case& c : cases)
    {
        Object* object = factory->MakeObject(c.archetype, false, c.newName);
        ASSERT_TRUE(object) << c.archetype;
        EXPECT_EQ(object->name, c.name) << c.archetype;
        EXPECT_EQ(object->enabled, c.enabled) << c.archetype;
        EXPECT_TRUE(object->children.empty()) << c.archetype;
        DeleteTree(object);
    }
}

TEST_F(ObjectFactoryTest, CyclesAndNamesOutsideTheFolderAreRefused)
{
    Archetype("Self", R"({"Object Name": "Self", "Base Archetype": "Self",
        "Components": [{"Component Name": "Probe", "Value": 1}]})");
    Archetype("Ping", R"({"Object Name": "Ping", "Base Archetype": "Pong"})");
    Archetype("Pong", R"({"Object Name": "Pong", "Base Archetype": "Ping"})");
    Archetype("Nest", R"({"Object Name": "Nest", "Child Objects": [{"Base Archetype": "Nest"}]})");
    folder.Write("Data/Outside.json", R"({"Object Name": "Outside"})");
    folder.Write("Outside.json", R"({"Object Name": "Outside"})");
    Archetype("UI/Goal/BaseBar", R"({"Object Name": "BaseBar"})");
    // A ring longer than a chain may be: no order loads every link whole.
    for (int i = 0; i < 100; ++i)
        Archetype("Ring" + std::to_string(i), R"({"Base Archetype": "Ring)" + std::to_string((i + 1) % 100) + R"("})");

    struct Case
    {
        std::string archetype;
        bool made;
        std::string logged;
    };
    const Case cases[] = {
        {"Self", true, "[ObjectFactorySystem] Failed to make base object out of: \"Self\"\n"},
        {"Ping", true, "[ObjectFactorySystem] Failed to make base object out of: \"Ping\"\n"},
        {"Nest", true, "[ObjectFactorySystem] Failed to make base object out of: \"Nest\"\n"},
        {"../Outside", false, "[ObjectFactorySystem] Failed to make object out of: \"../Outside\"\n"},
        {"UI/../../../Outside", false, "[ObjectFactorySystem] Failed to make object out of: \"UI/../../../Outside\"\n"},
        {folder.path + "/Outside", false, "Failed to make object out of: \"" + folder.path + "/Outside\"\n"},
        {"UI/Goal/BaseBar", true, ""},
        {"Ring0", true, "[ObjectFactorySystem] Archetype \"Ring"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(TraceWarning);
        Object* object = factory->MakeObject(c.archetype);
        EXPECT_EQ(object != nullptr, c.made) << c.archetype;
        std::string text = log.Text();
        EXPECT_NE(text.find(c.logged), std::string::npos) << c.archetype << "\n" << text;
        EXPECT_EQ(text.find("[Stream]"), std::string::npos) << "refused names are never opened: " << text;
        if (object && c.archetype == "Self")
        {
            EXPECT_EQ(object->components.size(), 1u);
        }
        if (c.archetype == "Ring0")
        {
            LogCapture again(TraceWarning);
            DeleteTree(factory->MakeObject("Ring0"));
            DeleteTree(factory->MakeObject("Ring50"));
            EXPECT_EQ(again.Text(), "") << "what the first request made is kept";
        }
        if (object && c.archetype == "Nest")
        {
            ASSERT_EQ(object->children.size(), 1u);
            EXPECT_TRUE(object->children[0]->children.empty());
        }
        DeleteTree(object);
    }
}

// Each level of "Child Objects" is a recursion: thousands of levels ran the stack out. The tree is cut
// at the limit with a warning, as a cycle is.
TEST_F(ObjectFactoryTest, DeeplyNestedChildObjectsAreCutAtTheLimit)
{
    constexpr int kLevels = 5000;
    std::string json;
    for (int i = 0; i < kLevels; ++i)
        json += R"({"Object Name": "L)" + std::to_string(i) + R"(", "Child Objects": [)";
    json += "{}";
    for (int i = 0; i < kLevels; ++i)
        json += "]}";
    Archetype("Deep", json);

    LogCapture log(TraceWarning);
    Object* object = factory->MakeObject("Deep");
    ASSERT_NE(object, nullptr);
    int depth = 0;
    for (Object* level = object; !level->children.empty(); level = level->children[0])
        ++depth;
    EXPECT_EQ(depth, ObjectFactorySystem::kMaxChildDepth);
    EXPECT_EQ(log.Text(), "[ObjectFactorySystem] \"Child Objects\" of \"L64\" nest deeper than 64 levels; "
                          "they are skipped.\n");
    EXPECT_EQ(factory->childDepth, 0);
    DeleteTree(object);

    // A tree within the limit is built whole.
    Archetype("Shallow", R"({"Child Objects": [{"Child Objects": [{"Object Name": "Leaf"}]}]})");
    Object* shallow = factory->MakeObject("Shallow");
    ASSERT_NE(shallow, nullptr);
    ASSERT_EQ(shallow->children.size(), 1u);
    ASSERT_EQ(shallow->children[0]->children.size(), 1u);
    EXPECT_EQ(shallow->children[0]->children[0]->name, "Leaf");
    DeleteTree(shallow);
}

// Each "Base Archetype" link was a recursion and copied every component before it: 20,000 linked files
// ran the stack out. An archetype is built from at most kMaxBaseChain archetypes, the chain starting
// afresh every kMaxBaseChain links from its end, and what each archetype holds does not depend on the
// order they are asked for in: from the start of the chain (loads nested too deep wait until the deeper
// ones are loaded on their own), from its end (every base already cached), or from the middle first. A
// form cut by the nesting used to be cached: the middle then loaded as the start had cut it.
TEST_F(ObjectFactoryTest, ABaseArchetypeChainIsCutAtTheLimitWhateverTheOrder)
{
    constexpr int kFiles = 200;
    auto name = [](int i) { return "Link" + std::to_string(i); };
    for (int i = 0; i < kFiles; ++i)
        Archetype(name(i), (i + 1 < kFiles ? R"({"Base Archetype": ")" + name(i + 1) + R"(", )" : std::string("{")) +
                               R"("Components": [{"Component Name": "Probe", "Force New": true}]})");
    // One component from each archetype it was built from.
    auto expected = [](int i) { return size_t((kFiles - 1 - i) % ObjectFactorySystem::kMaxBaseChain + 1); };
    std::vector<int> fromTheEnd;
    for (int i = kFiles - 1; i >= 0; --i)
        fromTheEnd.push_back(i);
    const std::vector<std::pair<std::string, std::vector<int>>> orders = {
        {"from the start", {0}}, {"from the end", fromTheEnd}, {"the middle first", {64, 0}},
        {"just inside the first cut first", {63, 0}}, {"near the end first", {150, 0}}};
    for (const auto& [order, first] : orders)
    {
        factory->ClearArchetypes();
        LogCapture log(TraceWarning);
        for (int i : first)
            factory->MakeObject(name(i), true);
        for (const auto& entry : factory->archetypes)
        {
            ASSERT_NE(entry.archetype, nullptr) << order << ": " << entry.name;
            EXPECT_EQ(entry.archetype->components.size(), expected(std::stoi(entry.name.substr(4))))
                << order << ": the cache holds " << entry.name << " as loaded on its own";
        }
        for (int i : {0, 1, 8, 63, 64, 65, 135, 136, 137, 199})
        {
            Object* object = factory->MakeObject(name(i));
            ASSERT_NE(object, nullptr) << order << ": " << name(i);
            EXPECT_EQ(object->components.size(), expected(i)) << order << ": " << name(i);
            DeleteTree(object);
        }
        const std::string text = log.Text();
        EXPECT_NE(text.find("[ObjectFactorySystem] Base archetype \"Link136\" is built from 64 archetypes already; "
                            "a chain of \"Base Archetype\" links is not followed further.\n"),
                  std::string::npos)
            << order << "\n" << text;
        EXPECT_EQ(text.find("lies more than"), std::string::npos) << order << ": every link was loaded";
    }
}

// Trees assembled from archetypes whose deepest child is based on another archetype escaped the
// "Child Objects" limit: the levels are counted across the links, whether the base is loaded on the
// way (its own levels counted from where it lands) or was cached before at full depth.
TEST_F(ObjectFactoryTest, ChildObjectsFromBaseArchetypesCountTowardsTheDepthLimit)
{
    constexpr int kFiles = 3;
    constexpr int kLevels = 60;
    for (int file = 0; file < kFiles; ++file)
    {
        std::string json;
        for (int level = 0; level < kLevels; ++level)
            json += R"({"Object Name": "F)" + std::to_string(file) + "-" + std::to_string(level) +
                    R"(", "Child Objects": [)";
        json += file + 1 < kFiles ? R"({"Base Archetype": "F)" + std::to_string(file + 1) + R"("})" : "{}";
        for (int level = 0; level < kLevels; ++level)
            json += "]}";
        Archetype("F" + std::to_string(file), json);
    }
    auto depthOf = [](const Object* root) {
        int depth = 0;
        for (const Object* level = root; !level->children.empty(); level = level->children[0])
            ++depth;
        return depth;
    };
    for (bool baseCachedFirst : {false, true})
    {
        factory->ClearArchetypes();
        LogCapture log(TraceWarning);
        if (baseCachedFirst)
        {
            Object* base = factory->MakeObject("F1");
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(depthOf(base), ObjectFactorySystem::kMaxChildDepth);
            DeleteTree(base);
        }
        Object* root = factory->MakeObject("F0");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(depthOf(root), ObjectFactorySystem::kMaxChildDepth) << baseCachedFirst;
        EXPECT_EQ(factory->childDepth, 0);
        // Loaded 60 levels down, the base was cut after 4 of its own levels; it was cached so, and came
        // out so when asked for on its own.
        Object* base = factory->MakeObject("F1");
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(depthOf(base), ObjectFactorySystem::kMaxChildDepth) << baseCachedFirst;
        DeleteTree(base);
        if (baseCachedFirst)
        {
            EXPECT_NE(log.Text().find("[ObjectFactorySystem] \"Child Objects\" of base \"F1\" nest deeper than 64 "
                                      "levels here; they are skipped.\n"),
                      std::string::npos)
                << log.Text();
        }
        else
        {
            EXPECT_NE(log.Text().find("[ObjectFactorySystem] \"Child Objects\" of \"F1-4\" nest deeper than 64 "
                                      "levels; they are skipped.\n"),
                      std::string::npos)
                << log.Text();
        }
        DeleteTree(root);
    }

    // A scene's object whose child deep down is based on F1: the copy is cut where it lands, and F1 is
    // loaded as on its own and kept whole.
    factory->ClearArchetypes();
    std::string json;
    for (int level = 0; level < kLevels; ++level)
        json += R"({"Child Objects": [)";
    json += R"({"Base Archetype": "F1"})";
    for (int level = 0; level < kLevels; ++level)
        json += "]}";
    Stream plain(folder.Write("Plain.json", json));
    LogCapture log(TraceWarning);
    Object* object = factory->BuildObject(plain, "NULL");
    EXPECT_EQ(depthOf(object), ObjectFactorySystem::kMaxChildDepth);
    DeleteTree(object);
    // F2 is loaded 60 levels down inside F1, cut there, and not kept.
    ASSERT_EQ(CacheNames(*factory), std::vector<std::string>{"F1"});
    EXPECT_EQ(depthOf(factory->archetypes[0].archetype), ObjectFactorySystem::kMaxChildDepth);
}

// Twenty files of a few hundred bytes, each with two children based on the next, made a million objects
// (1.4 GB, minutes before the game answered a termination request). One request makes at most
// kMaxObjectsPerRequest objects, archetypes loaded on the way included, and says where it cut; what the
// cache keeps is each archetype whole, never as a cut left it.
TEST_F(ObjectFactoryTest, TheObjectsOneRequestMakesAreBounded)
{
    constexpr int kFiles = 17; // the first holds 2^17 - 1 objects whole, twice the bound
    auto name = [](int i) { return "Fork" + std::to_string(i); };
    for (int i = 0; i < kFiles; ++i)
        Archetype(name(i), i + 1 < kFiles ? R"({"Child Objects": [{"Base Archetype": ")" + name(i + 1) +
                                                R"("}, {"Base Archetype": ")" + name(i + 1) + R"("}]})"
                                          : std::string("{}"));
    auto whole = [](int i) { return (size_t(1) << (kFiles - i)) - 1; };
    auto cached = [&] {
        size_t objects = 0;
        for (const auto& entry : factory->archetypes)
        {
            if (!entry.archetype)
                continue;
            EXPECT_EQ(entry.archetype->CountTree(), whole(std::stoi(entry.name.substr(4)))) << entry.name;
            objects += entry.archetype->CountTree();
        }
        return objects;
    };

    for (int request = 0; request < 3; ++request)
    {
        LogCapture log(TraceWarning);
        const size_t before = cached();
        Object* fork = factory->MakeObject(name(0));
        const size_t made = (fork ? fork->CountTree() : 0) + cached() - before;
        EXPECT_LE(made, ObjectFactorySystem::kMaxObjectsPerRequest) << "request " << request;
        EXPECT_NE(log.Text().find(" objects one request may make; "), std::string::npos)
            << "request " << request << "\n" << log.Text();
        DeleteTree(fork);
    }
    EXPECT_LE(cached(), 2 * ObjectFactorySystem::kMaxObjectsPerRequest) << "only what fits one request is kept";

    // Within the bound, a tree is built whole.
    factory->ClearArchetypes();
    LogCapture quiet(TraceWarning);
    Object* smaller = factory->MakeObject(name(4));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->CountTree(), whole(4));
    EXPECT_EQ(quiet.Text(), "");
    DeleteTree(smaller);
}

TEST_F(ObjectFactoryTest, PreloadingAtStartAndOneEntryAFrame)
{
    Archetype("One", "{}");
    Archetype("Two", "{}");
    Archetype("Sub/Deep", "{}");
    folder.Write("Data/Objects/notes.txt", "not an archetype");

    ObjectFactorySystem atStart;
    TempFolder startup;
    Stream block(startup.Write("block.json", R"({"PreloadInit": true, "PreloadUpdate": true})"));
    atStart.Read(block);
    EXPECT_TRUE(atStart.preloadInit);
    EXPECT_EQ(atStart.preloadCursor, 0);
    atStart.preloadCursor = -1;
    atStart.Initialize();
    std::vector<std::string> names = CacheNames(atStart);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"One", "Two"}))
        << "own entries only, \".json\" only";

    // Four entries (three files and a folder) take four frames; the fifth finds nothing.
    factory->preloadCursor = 0;
    for (int frame = 1; frame <= 4; ++frame)
    {
        factory->Update(0.0f);
        EXPECT_EQ(factory->preloadCursor, frame);
    }
    factory->Update(0.0f);
    EXPECT_EQ(factory->preloadCursor, -2);
    EXPECT_EQ(factory->archetypes.size(), 2u);
    factory->Update(0.0f);
    EXPECT_EQ(factory->preloadCursor, -2) << "it never restarts";
}

TEST_F(ObjectFactoryTest, PreloadingEmptyOrMissingFolderEnds)
{
    std::filesystem::create_directories("Data/Objects");
    factory->preloadCursor = 0;
    factory->Update(0.0f);
    EXPECT_EQ(factory->preloadCursor, -2) << "an empty folder finishes on the first frame";

    std::filesystem::remove_all("Data");
    for (bool atStart : {true, false})
    {
        LogCapture log(TraceWarning);
        ObjectFactorySystem missing;
        missing.preloadInit = atStart;
        missing.preloadCursor = atStart ? -1 : 0;
        missing.Initialize();
        missing.Update(0.0f);
        EXPECT_EQ(missing.preloadCursor, atStart ? -1 : -2);
        EXPECT_EQ(Count(log.Text(), "[ObjectFactorySystem] Failed to list \"Data/Objects/\""), 1u) << atStart;
    }
}

// With both keys the folder is walked at Initialize only. The failed-name cache would hide a second walk
// of the same files, so the cache is emptied after the start (as the reload cheat does): a second walk
// would load the files again, one a frame.
TEST_F(ObjectFactoryTest, WithBothPreloadKeysTheFolderIsWalkedOnceAtStart)
{
    Archetype("Good", "{}");
    folder.Write("Data/Objects/Broken.json", "{ not json");
    ObjectFactorySystem both;
    TempFolder startup;
    Stream block(startup.Write("block.json", R"({"PreloadInit": true, "PreloadUpdate": true})"));
    both.Read(block);
    LogCapture log(TraceWarning);
    both.Initialize();
    EXPECT_EQ(Count(log.Text(), "Failed to make object out of: \"Broken\""), 1u);
    EXPECT_EQ(both.archetypes.size(), 2u);
    both.ClearArchetypes();
    both.Update(0.0f);
    EXPECT_EQ(both.preloadCursor, -2) << "nothing left for the frames to do";
    for (int frame = 0; frame < 4; ++frame)
        both.Update(0.0f);
    EXPECT_TRUE(both.archetypes.empty()) << "no archetype is loaded again";
    EXPECT_EQ(Count(log.Text(), "Broken.json"), 1u) << "the broken file is opened once";
}

TEST_F(ObjectFactoryTest, WrongTypesAreLoggedAndSkipped)
{
    Archetype("Odd", R"({"Object Name": "Odd", "Child Objects": {"Object Name": "Stray"},
        "Components": {"Component Name": "Probe"}, "Draw Priority": "high", "Base Archetype": 4})");
    LogCapture log(TraceWarning);
    Object* odd = factory->MakeObject("Odd");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->children.empty());
    EXPECT_TRUE(odd->components.empty());
    EXPECT_FLOAT_EQ(odd->drawPriority, 1);
    std::string text = log.Text();
    for (const char* key : {"Child Objects", "Components", "Draw Priority", "Base Archetype"})
        EXPECT_NE(text.find(std::string("[Stream] Failed to read in variable \"") + key + "\""), std::string::npos)
            << key << "\n" << text;
    DeleteTree(odd);
}

TEST_F(ObjectFactoryTest, EnginePrototypesFollowTheGames)
{
    std::vector<std::string> names;
    for (BaseComponent* prototype : factory->prototypes)
        names.push_back(prototype->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Probe", "Other", "DerivedProbe", "Transform", "Physics",
                                               "RectangleCollider", "CircleCollider", "Sprite",
                                               "SpriteAnimator", "ParticleEmitter", "UIText", "UISprite",
                                               "CommandAnimator", "AudioEmitter"}));
    EXPECT_EQ(factory->FindPrototype("Physics"), factory->prototypes[4]);
    EXPECT_EQ(factory->FindPrototype("physics"), nullptr);
}
