// Every name the shipped data refers to resolves to a file of exactly that name (the game runs on file
// systems where case matters): archetypes, scenes, sprite sheets, meshes and fonts, from the start-up
// file, the archetypes and the scene files with their tile maps.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
const fs::path kGame = fs::path(R37_SOURCE_DIR) / "game";

// Each element of the path must be listed by its folder under exactly its own spelling.
bool ExistsWithExactCase(const std::string& relative)
{
    fs::path at = kGame;
    for (const fs::path& part : fs::path(relative))
    {
        bool found = false;
        std::error_code error;
        for (fs::directory_iterator entry(at, error); !error && entry != fs::directory_iterator();
             entry.increment(error))
            if (entry->path().filename() == part)
            {
                found = true;
                break;
            }
        if (!found)
            return false;
        at /= part;
    }
    return true;
}

json ReadJson(const fs::path& file)
{
    std::ifstream stream(file);
    return json::parse(stream, nullptr, false);
}

// The file "Assets/Sprites/X.png" → "X.png", or the name with folders cut and the extension replaced.
std::string BaseName(std::string path)
{
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        path = path.substr(slash + 1);
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        path = path.substr(0, dot);
    return path;
}

class References
{
public:
    // A name that must exist as a file; "where" says which data file refers to it.
    void Need(const std::string& file, const std::string& where) { needed.insert({file, where}); }

    // Component and object keys anywhere in an archetype object, a scene's "Objects" or a placed
    // object's property values.
    void Walk(const json& value, const std::string& where)
    {
        if (value.is_array())
        {
            for (const json& element : value)
                Walk(element, where);
            return;
        }
        if (!value.is_object())
            return;
        for (auto& [key, member] : value.items())
        {
            if (member.is_string())
            {
                const std::string name = member.get<std::string>();
                if (name == "NULL")
                    continue;
                if (key == "Base Archetype")
                    Need("Data/Objects/" + name + ".json", where);
                else if (key == "Sprite Source")
                    Need("Assets/Sprites/" + name, where);
                else if (key == "Mesh")
                    Need("Data/Meshes/" + name + ".json", where);
                else if (key == "Font")
                    Need("Assets/Fonts/" + name + ".spritefont", where);
                else if (key == "Starting Scene")
                    Need("Data/Scenes/" + name + ".json", where);
            }
            else if (key == "Other Scenes" && member.is_array())
            {
                for (const json& scene : member)
                    if (scene.is_string())
                        Need("Data/Scenes/" + scene.get<std::string>() + ".json", where);
            }
            else if (key != "layers" && key != "tilesets")
                Walk(member, where);
        }
    }

    // The map part of a scene file: tile sets name sheets (and, through the sheet's grid, meshes);
    // placed objects name archetypes and carry component values.
    void WalkMap(const json& scene, const std::string& where)
    {
        for (const json& set : scene.value("tilesets", json::array()))
        {
            if (!set.contains("source") || !set["source"].is_string())
                continue;
            const std::string sheet = BaseName(set["source"].get<std::string>()) + ".png";
            Need("Assets/Sprites/" + sheet, where);
            json grid = ReadJson(kGame / "Assets/Sprites" / (BaseName(sheet) + ".json"));
            int columns = grid.is_object() ? grid.value("Columns", 1) : 1;
            int rows = grid.is_object() ? grid.value("Rows", 1) : 1;
            Need("Data/Meshes/Mesh" + std::to_string(columns) + "x" + std::to_string(rows) + ".json", where);
        }
        for (const json& layer : scene.value("layers", json::array()))
            for (const json& placed : layer.value("objects", json::array()))
            {
                std::string archetype;
                if (placed.contains("template"))
                    archetype = BaseName(placed["template"].get<std::string>());
                else if (placed.contains("class"))
                    archetype = placed["class"].get<std::string>();
                else
                    archetype = placed.value("type", "");
                Need("Data/Objects/" + archetype + ".json", where + " (placed object)");
                for (const json& property : placed.value("properties", json::array()))
                    Walk(property.value("value", json::object()), where);
            }
    }

    std::set<std::pair<std::string, std::string>> needed;
};
}

TEST(DataNamesTest, EveryNameInTheShippedDataResolvesToAFileWithExactCase)
{
    References references;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kGame / "Data"))
    {
        if (entry.path().extension() != ".json")
            continue;
        const std::string where = fs::relative(entry.path(), kGame).string();
        json document = ReadJson(entry.path());
        ASSERT_FALSE(document.is_discarded()) << where << " is not valid JSON";
        ++files;
        references.Walk(document, where);
        if (where.rfind("Data/Scenes/", 0) == 0)
            references.WalkMap(document, where);
        if (where == "Data/EngineStartup.json")
            for (const json& other : document.value("Other Startups", json::array()))
                references.Need(other.get<std::string>(), where);
    }
    ASSERT_GT(files, 3u);
    EXPECT_FALSE(references.needed.empty());

    for (const auto& [file, where] : references.needed)
        EXPECT_TRUE(ExistsWithExactCase(file)) << where << " names \"" << file << "\", which is not there";
}

TEST(DataNamesTest, TheCheckSeesCase)
{
    EXPECT_TRUE(ExistsWithExactCase("Data/EngineStartup.json"));
    EXPECT_FALSE(ExistsWithExactCase("Data/enginestartup.json"));
    EXPECT_FALSE(ExistsWithExactCase("data/EngineStartup.json"));
}
