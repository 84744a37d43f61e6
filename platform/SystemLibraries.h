// SystemLibraries: the system libraries SDL loads at run time (Mesa's driver, the X11 extensions, the
// session bus client), loaded once more and never unloaded. SDL unloads them when its window closes;
// whatever they allocated and kept then belongs to an unknown module, which the leak checker cannot
// tell from a leak of ours. Kept loaded, their frames carry their names and can be passed over by name.
// Only for sanitizer builds and tests. Knows nothing of the engine.
// Whatever calls KeepSystemLibrariesLoaded also gets this file's sanitizer defaults (see the .cpp).
#pragma once

namespace R37::Platform
{
void KeepSystemLibrariesLoaded();
}
