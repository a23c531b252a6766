#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
  # the reference physics engine of the playfield benchmark
  libode-dev
  # the fuzz harnesses (fuzz/, clang builds only)
  clang libclang-rt-14-dev
  # libraries the engine links
  zlib1g-dev libpng-dev libfreetype-dev libglfw3-dev libglew-dev
  libtinyxml2-dev librapidxml-dev libbox2d-dev libstb-dev
  libpolyclipping-dev libmeshoptimizer-dev libopenal-dev libopenal1
  # the end-to-end tests send their close request through Xlib and click
  # through the XTest extension
  libx11-dev libxtst-dev
  # headless OpenGL and sound
  xvfb xauth libgl1-mesa-dri libgl1-mesa-dev libglu1-mesa-dev mesa-utils
  glslang-tools
  # archives for the package tests and benchmark; Python's zlib checks the save container
  zip unzip python3
  # independent sound encoders and decoders for the sound tests' fixtures
  vorbis-tools sox
  # the image fixtures' generator (tests/gfx/images/make_images.py) and the
  # screenshots of the running game
  imagemagick python3-png libnvtt-bin
  # the outline fonts the game ships (DejaVu Sans and Sans Mono), packed at build time
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install_deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
