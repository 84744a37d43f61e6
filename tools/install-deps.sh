#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libx11-dev
  nlohmann-json3-dev libstb-dev libimgui-dev libvorbis-dev libpng-dev
  fonts-dejavu-core
  googletest libgtest-dev libgmock-dev
  xvfb xauth xdotool openbox
  vorbis-tools
  clang libclang-rt-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ "${#missing[@]}" -eq 0 ] && [ "${CI:-}" != "true" ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q </dev/null
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}" </dev/null
