// Sanitizer builds of the game only: makes the leak checker's verdict at exit about our code. SDL's
// run-time libraries (Mesa's driver above all) keep allocations of their own, and SDL unloads them
// before exit, which leaves those allocations unnamed: every run ended in a leak report nobody could
// act on. Kept loaded, they are named, and the same suppressions the tests use pass them over.
#include <cstdlib>

#include "LeakSuppressions.h"
#include "platform/SystemLibraries.h"

namespace
{
// Before main, so before SDL loads anything.
struct KeepSystemLibraries
{
    KeepSystemLibraries()
    {
        // Mesa's render threads still running at exit can crash the leak checker's stop-the-world.
        setenv("LP_NUM_THREADS", "0", 0);
        R37::Platform::KeepSystemLibrariesLoaded();
    }
} keepSystemLibraries;
}

// Read by LeakSanitizer at start-up, before any suppressions given in LSAN_OPTIONS.
extern "C" const char* __lsan_default_suppressions()
{
    return kLeakSuppressions;
}
