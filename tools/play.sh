#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it from its working directory (game/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR37_TESTS=OFF
cmake --build "$root/build" -j"$(nproc)" --target mirrel
cd "$root/game"
exec "$root/build/mirrel"
