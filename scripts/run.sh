#!/usr/bin/env bash
# Installs what is missing, builds Orvex, puts its component and sound packs
# into the program folder, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
bash scripts/install-packs.sh build/release >/dev/null
exec build/release/src/app/orvex "$@"
