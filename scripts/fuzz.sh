#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for a bounded time.
# Usage: fuzz.sh [seconds] — the preset comes from ORVEX_FUZZ_PRESET
# (default "fuzz"; CI uses "asan", whose build already holds the targets).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
preset="${ORVEX_FUZZ_PRESET:-fuzz}"
build="build/$preset"
bash scripts/install-deps.sh
bash scripts/build.sh "$preset"
status=0
mkdir -p "$build/fuzz-runs"
while read -r target; do
  [ -n "$target" ] || continue
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  corpus="$build/fuzz-runs/corpus/$target"
  log="$build/fuzz-runs/$target.log"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
  echo "== fuzz $target (${seconds}s)"
  if ! "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" "${seeds[@]}" \
       >"$log" 2>&1; then
    tail -n 60 "$log"
    status=1
  fi
done < "$build/fuzz-targets.txt"
exit $status
