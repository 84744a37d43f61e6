#!/usr/bin/env bash
# Builds the libFuzzer harnesses in fuzz/ with clang (in build-fuzz/) and runs them.
#   tools/fuzz.sh                      each harness for a short fixed number of runs (CI, a regression check)
#   tools/fuzz.sh --time 600 Scene     fuzz for 600 seconds each, keeping new inputs in build-fuzz/corpus/
# Harnesses are named by file without "Fuzzer" (Stream, Archetype, Scene, ...); none named: all of them.
# Seeds: fuzz/corpus/<harness>/ (committed: what the game does not ship, and inputs that once failed)
# plus the shipped game files of the harness's kind. A failing input is left in build-fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
runs=1000
seconds=0
harnesses=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --time) seconds="$2"; shift 2 ;;
    *) harnesses+=("$1"); shift ;;
  esac
done
if [ "${#harnesses[@]}" -eq 0 ]; then
  for source in "$root"/fuzz/*Fuzzer.cpp; do
    name="$(basename "$source" .cpp)"
    harnesses+=("${name%Fuzzer}")
  done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR37_FUZZ=ON -DR37_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-Werror" >/dev/null
cmake --build "$build" -j"$(nproc)" --target r37_fuzzers

# The shipped files each harness starts from, below game/.
shipped() {
  case "$1" in
    Stream) echo Data/EngineStartup.json Data/GroundTypes.json Data/Objects/Player.json Data/Scenes/Splash.json ;;
    Archetype) (cd "$root/game" && find Data/Objects -name '*.json' -size -16k) ;;
    Scene) echo Data/Scenes/*.json ;;
    Mesh) echo Data/Meshes/*.json Assets/Sprites/*.json ;;
    Png) (cd "$root/game" && find Assets/Sprites Assets/Icons -name '*.png' -size -4k) ;;
    SoundClip) echo Assets/Banks/MenuMove.wav Assets/Banks/Hit.wav ;;
    SoundBank) echo Assets/Banks/*.bnk ;;
    BankInfo) echo Assets/Banks/BankInfo.json ;;
    CommandAnimation) echo Data/Animations/*.json ;;
    Startup) echo Data/EngineStartup.json ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
failed=()
for harness in "${harnesses[@]}"; do
  seeds="$scratch/$harness-seeds"
  mkdir -p "$seeds"
  if [ -d "$root/fuzz/corpus/${harness}Fuzzer" ]; then
    cp "$root/fuzz/corpus/${harness}Fuzzer"/* "$seeds"/
  fi
  for file in $(cd "$root/game" && shipped "$harness"); do
    cp "$root/game/$file" "$seeds/$(echo "$file" | tr / _)"
  done
  if [ "$seconds" -gt 0 ]; then
    corpus="$build/corpus/$harness"
    limit=(-max_total_time="$seconds")
  else
    # A fixed seed and count: the same inputs every run, so a failure here is a regression.
    corpus="$scratch/$harness-new"
    limit=(-runs="$runs" -seed=1)
  fi
  mkdir -p "$corpus"
  log="$scratch/$harness.log"
  if (cd "$scratch" && "$build/fuzz/${harness}Fuzzer" "${limit[@]}" -timeout=60 -rss_limit_mb=2048 -malloc_limit_mb=512 \
      -close_fd_mask=3 -artifact_prefix="$build/artifacts/$harness-" "$corpus" "$seeds" >"$log" 2>&1); then
    echo "fuzz $harness: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1)"
  else
    tail -n 60 "$log"
    echo "fuzz $harness: FAILED (the input is in $build/artifacts/)"
    failed+=("$harness")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#harnesses[@]} harnesses failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all ${#harnesses[@]} harnesses clean"
