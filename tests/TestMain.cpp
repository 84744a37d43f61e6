// Test entry: every test process gets a per-user folder of its own before the engine first exists,
// so tests never touch the developer's real log or saves, and parallel test processes never share one.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "platform/SystemLibraries.h"

int main(int argc, char** argv)
{
    // SDL's run-time libraries stay loaded, so their own allocations show under their names and
    // tests/lsan.supp can pass them over.
    R37::Platform::KeepSystemLibrariesLoaded();

    std::string pattern = (std::filesystem::temp_directory_path() / "r37-test-XXXXXX").string();
    if (char* folder = mkdtemp(pattern.data()))
        setenv("XDG_DATA_HOME", folder, 1);
    // The engine is the first engine object, as in the game, so it holds the first identifier.
    R37::EngineCore::GetInstance();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
