/*
 * Gives every harness a private working folder and a minimal engine. WorkFolder makes the
 * temporary folder once, copies the shipped data into it, points the per-user folder there and
 * changes into it. The relative paths that WriteInput and the loaders use therefore land inside
 * it. QuietTrace and GameFactory each add their systems to the engine singleton only once. Exit
 * handlers run in reverse order of registration, so DeleteSystems, registered later, deletes the
 * systems before RemoveFolder deletes the folder.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "engine/EngineCore.h"
#include "engine/ObjectFactorySystem.h"
#include "engine/TraceSystem.h"
#include "gameplay/ComponentRegistry.h"

namespace R37::Fuzz
{
namespace
{
// Stays empty until the first WorkFolder call; later calls see it set and skip the setup.
std::string folder;

void RemoveFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal at exit from throwing.
    std::filesystem::remove_all(folder, ignored);
}

// The game's own exit deletes the systems; a harness ends without it.
void DeleteSystems()
{
    std::vector<BaseSystem*>& systems = EngineCore::GetInstance().systems;
    while (!systems.empty())
    {
        // Popped before it is deleted, so the last created goes first, the reverse of creation, as
        // at the game's exit.
        BaseSystem* last = systems.back();
        systems.pop_back();
        delete last;
    }
}
}

const std::string& WorkFolder()
{
    if (!folder.empty())
        return folder;
    std::string pattern = (std::filesystem::temp_directory_path() / "r37-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern's own buffer, which then holds the real path.
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    std::atexit(RemoveFolder);
    namespace fs = std::filesystem;
    const fs::path game = fs::path(R37_SOURCE_DIR) / "game";
    fs::copy(game / "Data", fs::path(folder) / "Data", fs::copy_options::recursive);
    fs::create_directories(fs::path(folder) / "Assets");
    fs::copy(game / "Assets" / "Banks", fs::path(folder) / "Assets" / "Banks", fs::copy_options::recursive);
    // The per-user folder (log, saves) is read when the engine is first asked for.
    setenv("XDG_DATA_HOME", (folder + "/User").c_str(), 1);
    fs::create_directories(folder + "/User");
    // After the chdir every relative path, including the one WriteInput returns, resolves inside
    // the folder.
    if (chdir(folder.c_str()) != 0)
        std::abort();
    return folder;
}

std::string WriteInput(const std::string& relative, const uint8_t* data, size_t size)
{
    WorkFolder();
    std::ofstream file(relative, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return relative;
}

void QuietTrace()
{
    WorkFolder();
    EngineCore& engine = EngineCore::GetInstance();
    if (engine.GetSystem<TraceSystem>())
        return;
    std::atexit(DeleteSystems); // after the engine exists, so it runs before the engine is destroyed
    TraceSystem* trace = engine.AddSystem<TraceSystem>();
    trace->threshold = TraceLevel(0x7fffffff);
}

ObjectFactorySystem& GameFactory()
{
    // The lambda runs once: components are registered after the factory exists and before it is
    // initialised.
    static ObjectFactorySystem* factory = [] {
        QuietTrace();
        ObjectFactorySystem* made = EngineCore::GetInstance().AddSystem<ObjectFactorySystem>();
        RegisterComponents();
        made->Initialize();
        return made;
    }();
    return *factory;
}
}
