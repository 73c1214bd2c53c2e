#!/usr/bin/env bash
# Installs every Debian package Orvex needs to build, test, fuzz and run.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config g++ clang libclang-rt-14-dev clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  zlib1g-dev libfreeimage-dev libsdl2-dev libimgui-dev libmpg123-dev libsecret-1-dev
  libfreetype-dev fonts-dejavu-core libgl-dev libegl-dev
  libmp3lame-dev
  # online play: transport, TLS, server store and password hashes
  libasio-dev libssl-dev libsqlite3-dev libsodium-dev
  # the server's shared store for several servers, and its tests' own cluster
  libpq-dev postgresql
  # headless GL tests and scripted window tests
  xvfb xauth libgl1-mesa-dri mesa-utils xdotool xclip openbox wmctrl x11-utils
  x11-apps
  # the keyring test's session bus and Secret Service
  dbus-daemon gnome-keyring
  # 6800 assembler for test programs, and GNU objcopy to cut its S-records
  crasm binutils
  # the sound tests' check of exported WAV files
  sox
  # the artwork tests' XML check of the MAME layout export
  python3
  # the Debian package (CPack's dependency scan) and its desktop files' checks
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
