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
