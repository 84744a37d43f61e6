// Test entry: every test process gets a per-user folder of its own before the engine first exists,
// so tests never touch the developer's real log or saves, and parallel test processes never share one.
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Mesa's driver is unloaded when a test closes its window; kept loaded, its own allocations show
    // under its name and tests/lsan.supp can pass them over.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

    std::string pattern = (std::filesystem::temp_directory_path() / "r37-test-XXXXXX").string();
    if (char* folder = mkdtemp(pattern.data()))
        setenv("XDG_DATA_HOME", folder, 1);
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return result;
}
