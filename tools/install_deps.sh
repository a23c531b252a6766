#!/usr/bin/env bash
# Installs the Debian packages the game needs (argument "game") or, by
# default, everything the build, the game and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

# What building and running the game needs.
GAME_PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # libraries the engine links
  zlib1g-dev libpng-dev libfreetype-dev libglfw3-dev libglew-dev
  libtinyxml2-dev librapidxml-dev libbox2d-dev libstb-dev
  libpolyclipping-dev libmeshoptimizer-dev libopenal-dev libopenal1
  # the window's own X11 requests (a window destroyed under the game)
  libx11-dev
  # the content generators, and the outline fonts the game ships (DejaVu
  # Sans and Sans Mono), packed at build time
  python3 fonts-dejavu-core
  # a virtual screen and software OpenGL where there is no display
  xvfb xauth libgl1-mesa-dri
)

# What the tests, benchmarks, fuzzers and checks add.
TEST_PACKAGES=(
  clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
  # the reference physics engine of the playfield benchmark
  libode-dev
  # the fuzz harnesses (fuzz/, clang builds only)
  clang libclang-rt-14-dev
  # the end-to-end tests send their close request through Xlib and click
  # through the XTest extension
  libxtst-dev
  # headless OpenGL checks
  libgl1-mesa-dev libglu1-mesa-dev mesa-utils glslang-tools
  # archives for the package tests and benchmark; Python's zlib checks the save container
  zip unzip
  # independent sound encoders and decoders for the sound tests' fixtures
  vorbis-tools sox
  # the image fixtures' generator (tests/gfx/images/make_images.py) and the
  # screenshots of the running game
  imagemagick python3-png libnvtt-bin
)

# "game" installs only what the game needs; anything else installs all.
PACKAGES=("${GAME_PACKAGES[@]}")
if [ "${1:-all}" != "game" ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi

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
