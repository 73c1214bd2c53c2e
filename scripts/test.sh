#!/usr/bin/env bash
# Installs what is missing, builds Orvex and runs the whole test suite.
# Extra arguments go to ctest (for example: -L cpu6809).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${ORVEX_PRESET:-release}"
bash scripts/install-deps.sh
bash scripts/build.sh "$preset"
jobs="$(nproc)"
# GL and window tests need a display; without one, give them a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec bash scripts/with-display.sh ctest --preset "$preset" -j "$jobs" "$@"
fi
exec ctest --preset "$preset" -j "$jobs" "$@"
