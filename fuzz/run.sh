#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a given time each, up to a
# given number at once, and prints one line per target.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS] [CORES] [TARGET ...]
#   BUILD_DIR  a build folder with the fuzz targets (build/asan, build/fuzz)
#   SECONDS    how long each target runs (default 60)
#   CORES      how many targets run at once (default: all cores)
#   TARGET     only these targets (default: all in BUILD_DIR/fuzz-targets.txt)
# Each target starts from its seeds in fuzz/seeds/<target> and the corpus it
# grew before (BUILD_DIR/fuzz-runs/corpus/<target>); a crash, leak, time-out
# or memory blow-up is kept in BUILD_DIR/fuzz-runs/findings/<target>/ and
# the target's log in BUILD_DIR/fuzz-runs/<target>.log. Exit status 1 when
# any target found something or did not run. The targets' scratch files go
# to /dev/shm when it is there (ORVEX_FUZZ_TMPDIR names another folder).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [CORES] [TARGET ...]}"
seconds="${2:-60}"
cores="${3:-$(nproc)}"
shift $(( $# < 3 ? $# : 3 ))
build="$(cd "$build" && pwd)"
runs="$build/fuzz-runs"
mkdir -p "$runs"
rm -f "$runs"/*.result

if (( $# > 0 )); then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$build/fuzz-targets.txt")
fi

# One target's run; its summary goes to $runs/<target>.result.
run_one() {
  local target=$1 exe corpus findings log seeds=()
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  corpus="$runs/corpus/$target"
  findings="$runs/findings/$target"
  log="$runs/$target.log"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  [ -d "$here/seeds/$target" ] && seeds=("$here/seeds/$target")
  # The pack readers share a dictionary of their stored formats' pieces.
  local dict=()
  case "$target" in
    fuzz_layout_package | fuzz_component_pack | fuzz_sound_pack | fuzz_install_pack)
      dict=("-dict=$here/dicts/packs.dict") ;;
  esac
  local status=0
  if [ -z "$exe" ]; then
    echo "not built" >"$log"
    status=127
  else
    # The processor time the target took, beside the wall time: on a busy
    # machine the inputs per processor second still tell the target's speed.
    local TIMEFORMAT='%U %S'
    { time "$exe" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$findings/" "${dict[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?; } \
      2>"$runs/$target.cpu"
  fi
  local execs rate cov found cpu_rate=-
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ -n "$execs" ] && [ -s "$runs/$target.cpu" ]; then
    cpu_rate=$(awk -v n="$execs" '{ t = $1 + $2; if (t > 0) printf "%d", n / t; else print "-" }' \
      "$runs/$target.cpu")
  fi
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  found=$(find "$findings" -type f | wc -l)
  if (( status != 0 && found == 0 )); then found=1; fi
  printf '%s %s %s %s %s %s %s\n' "$target" "${execs:--}" "${rate:--}" "$cpu_rate" "${cov:--}" \
    "$found" "$status" >"$runs/$target.result"
}
# The targets write their inputs as files; on a memory file system a write
# and its fsync cost nothing, so the run measures the readers, not the disk.
if [ -z "${ORVEX_FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  ORVEX_FUZZ_TMPDIR=/dev/shm
fi
export TMPDIR="${ORVEX_FUZZ_TMPDIR:-${TMPDIR:-/tmp}}"
export -f run_one
export build runs seconds here

printf '%s\n' "${targets[@]}" | xargs -P "$cores" -I{} bash -c 'run_one "$1"' _ {}

failed=0
printf '%-28s %12s %9s %11s %9s %9s\n' target execs execs/s execs/cpu-s coverage findings
for target in "${targets[@]}"; do
  [ -f "$runs/$target.result" ] || echo "$target - - - - 1 1" >"$runs/$target.result"
  read -r name execs rate cpu_rate cov found status <"$runs/$target.result"
  note=""
  if (( found > 0 )); then
    failed=1
    note="  see $runs/$target.log"
  fi
  printf '%-28s %12s %9s %11s %9s %9s%s\n' "$name" "$execs" "$rate" "$cpu_rate" "$cov" "$found" \
    "$note"
done
exit $failed
