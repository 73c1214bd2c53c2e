#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for a bounded time through
# fuzz/run.sh, which prints one line per target.
# Usage: fuzz.sh [seconds] [cores] — the preset comes from ORVEX_FUZZ_PRESET
# (default "fuzz"; CI uses "asan", whose build already holds the targets).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cores="${2:-$(nproc)}"
preset="${ORVEX_FUZZ_PRESET:-fuzz}"
bash scripts/install-deps.sh
bash scripts/build.sh "$preset"
bash fuzz/run.sh "build/$preset" "$seconds" "$cores"
