#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
bash scripts/install-deps.sh
bash scripts/build.sh fuzz
status=0
while read -r target; do
  [ -n "$target" ] || continue
  exe=$(find build/fuzz -type f -name "$target" -perm -u+x | head -n 1)
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
  echo "== fuzz $target (${seconds}s)"
  if ! "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" "${seeds[@]}" \
       >"build/fuzz/$target.log" 2>&1; then
    tail -n 60 "build/fuzz/$target.log"
    status=1
  fi
done < build/fuzz/fuzz-targets.txt
exit $status
