#!/bin/sh
# Bakes the HUD's small text font, game/Assets/Fonts/Hud.spritefont: DejaVu Sans at 18 pixels, so a
# count fits inside an inventory slot. Usage: tools/hud/bake-hud-font.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target fontbake
"$build/tools/fontbake/fontbake" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 18 \
    "$root/game/Assets/Fonts/Hud.spritefont"
