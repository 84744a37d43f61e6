#include "platform/SystemLibraries.h"

#include <dlfcn.h>

namespace R37::Platform
{
void KeepSystemLibrariesLoaded()
{
    const char* const systemLibraries[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0", "libGL.so.1", "libX11.so.6",
        "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2", "libXss.so.1",
        "libXinerama.so.1", "libXfixes.so.3", "libxkbcommon.so.0", "libdbus-1.so.3", "libwayland-client.so.0",
    };
    for (const char* library : systemLibraries)
        dlopen(library, RTLD_NOW | RTLD_NODELETE); // a library that is not there is simply not kept
}
}

// Read by AddressSanitizer at start-up (ASAN_OPTIONS still overrides it); here, so that exactly the
// programs that keep the libraries loaded carry it: the tests and the game's sanitizer build.
// Mesa's shader compiler (libLLVM) has thread-local data that glibc allocates with malloc on first use.
// The runtime's __tls_get_addr hook records such blocks for the leak check, but for one that lies 16
// bytes into a page (one in 256 of its size) it reads the allocator's chunk header as an old glibc's
// block header and records a range from address ~0: the leak check's tracer then dies of signal 11 at
// exit. Without the hook the block is still scanned: whatever the dynamic loader allocates is a root.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
