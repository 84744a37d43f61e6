#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# warnings as errors, and runs every test; display tests run in a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"

bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DR37_SANITIZE=ON -DR37_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-Werror"
cmake --build "$build" -j"$(nproc)"

# The committed banks must be what the sound project builds.
python3 "$root/tools/sounds/build_banks.py" --check

# The committed scenes must be what the map sources export to (only where the map editor is installed).
if command -v tiled >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen bash "$root/tools/map/export.sh" --check
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# Mesa's software renderer in the virtual display; no sound card needed for the disk audio driver.
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's render threads still running at exit can crash the leak checker's stop-the-world; the tests'
# small frames do not need them.
export LP_NUM_THREADS=0
# Mesa writes its shader cache from a thread at the lowest priority, and closing the display waits for it:
# on a machine loaded several times over, a game's exit waited minutes for that thread to be scheduled.
export MESA_SHADER_CACHE_DISABLE=true
# No sound card here: the game's sound goes nowhere unless a test sends it to SDL's disk driver itself.
export SDL_AUDIODRIVER=dummy
# The virtual display is X11; probing for Wayland first loads and unloads libraries that leak.
export SDL_VIDEODRIVER=x11
cd "$build"
# The tests that drive the desktop through the X server (focus, pointer, keys typed into a window, the
# game binary: the suites of tests/desktop/, labelled "desktop") can trip over the shared virtual server:
# they get one more try, and a real fault fails twice. Every other test is deterministic and gets none,
# so a flaky one shows.
# -noreset: by default the server resets whenever its last client leaves, and drops every connection made
# while it does; between two tests, or between two windows of one test, that leaves a test with no display.
status=0
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 300 -j"$(nproc)" -LE desktop || status=$?
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
  ctest --output-on-failure --timeout 300 -j"$(nproc)" -L desktop --repeat until-pass:2 || status=$?

# Every fuzzing harness for a short fixed run on its seeds: an input that once broke a loader stays fixed.
bash "$root/tools/fuzz.sh" || status=$?
exit "$status"
