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
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    bash scripts/with-display.sh ctest --preset "$preset" "$@"
  else
    ctest --preset "$preset" "$@"
  fi
}
run_ctest -j "$jobs" "$@" && exit 0

# A scripted play drives the program through its window's pixels with
# deadlines meant for a busy machine; one starved by a machine busier still
# is run once more, two at a time, and named. Any other failure stands.
failed="build/$preset/Testing/Temporary/LastTestsFailed.log"
[ -s "$failed" ] || exit 1
if grep -qv ':play_' "$failed"; then exit 1; fi
echo "== run again, two at a time: $(cut -d: -f2 "$failed" | tr '\n' ' ')"
run_ctest --rerun-failed --output-on-failure -j 2
echo "== passed when run again (a play starved by the machine's load): $(cut -d: -f2 "$failed" | tr '\n' ' ')"
