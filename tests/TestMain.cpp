// Test entry: every test process gets a per-user folder of its own before the engine first exists,
// so tests never touch the developer's real log or saves, and parallel test processes never share one.
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"

int main(int argc, char** argv)
{
    // SDL loads Mesa's driver and the X11 extension libraries itself and unloads them when a test closes
    // its window. Kept loaded, their own allocations show under their names, and tests/lsan.supp can
    // pass them over; unloaded, they would be leaks of an unknown module.
    const char* const systemLibraries[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0", "libGL.so.1", "libX11.so.6",
        "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2", "libXss.so.1",
        "libXinerama.so.1", "libXfixes.so.3", "libxkbcommon.so.0", "libdbus-1.so.3", "libwayland-client.so.0",
    };
    for (const char* library : systemLibraries)
        dlopen(library, RTLD_NOW | RTLD_NODELETE);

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
