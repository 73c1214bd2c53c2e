#!/usr/bin/env bash
# Builds the release configuration and makes the Debian package of Orvex
# from it: build/release/orvex_<version>_<arch>.deb. Install it with
# `sudo apt install ./build/release/orvex_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
cd build/release
cpack -G DEB
