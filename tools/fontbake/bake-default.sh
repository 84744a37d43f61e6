#!/bin/sh
# Rebakes game/Assets/Fonts/Default.spritefont from Debian's DejaVu Sans (fonts-dejavu-core) at 32 pixels.
# Usage: tools/fontbake/bake-default.sh [build folder]   (the folder must hold a configured build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target fontbake
"$build/tools/fontbake/fontbake" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 32 \
    "$root/game/Assets/Fonts/Default.spritefont"
