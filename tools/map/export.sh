#!/bin/sh
# Exports the maps in tools/map/*.tmx to the game's scene files, game/Data/Scenes/<map>.json.
#
#   tools/map/export.sh [--check] [Map ...]
#
# With no map names, every .tmx here is exported. --check exports to a scratch file and
# fails when the result differs from the committed scene, so a map edited without
# re-exporting is caught. Needs the map editor (Debian package "tiled").
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
SCENES="$HERE/../../game/Data/Scenes"
CHECK=0
if [ "${1:-}" = "--check" ]; then
    CHECK=1
    shift
fi

if ! command -v tiled >/dev/null 2>&1; then
    echo "export.sh: the map editor 'tiled' is not installed (apt-get install tiled)" >&2
    exit 1
fi

if [ $# -eq 0 ]; then
    set --
    for tmx in "$HERE"/*.tmx; do
        set -- "$@" "$(basename "$tmx" .tmx)"
    done
fi

mkdir -p "$SCENES"
SCRATCH=$(mktemp -d)
# The editor writes tile-set and template paths relative to the file it exports to, so the
# raw export is written beside the scene it becomes: the paths are then the same in a check.
RAW="$SCENES/.export-$$.json"
trap 'rm -rf "$SCRATCH" "$RAW"' EXIT INT TERM

status=0
for name in "$@"; do
    tmx="$HERE/$name.tmx"
    scene="$SCENES/$name.json"
    if [ ! -f "$tmx" ]; then
        echo "export.sh: no map $tmx" >&2
        status=1
        continue
    fi
    # Tile sets stay external: the game finds each sheet by the name of its tile-set file.
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$SCRATCH" XDG_CONFIG_HOME="$SCRATCH" \
        tiled --export-map json "$tmx" "$RAW" 2>"$SCRATCH/tiled.log" || {
        cat "$SCRATCH/tiled.log" >&2
        echo "export.sh: the editor could not export $name" >&2
        status=1
        continue
    }
    out="$scene"
    [ $CHECK -eq 1 ] && out="$SCRATCH/$name.json"
    python3 "$HERE/merge_scene.py" "$RAW" "$tmx" "$HERE/$name.scene.json" "$out" || {
        status=1
        continue
    }
    if [ $CHECK -eq 1 ]; then
        if ! cmp -s "$out" "$scene"; then
            echo "export.sh: game/Data/Scenes/$name.json is not the export of tools/map/$name.tmx;" \
                 "run tools/map/export.sh $name" >&2
            diff -u "$scene" "$out" 2>/dev/null | head -40 >&2 || true
            status=1
        fi
    else
        echo "exported $name -> game/Data/Scenes/$name.json"
    fi
done
exit $status
