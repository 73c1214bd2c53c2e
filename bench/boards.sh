#!/usr/bin/env bash
# Every board's bench, one after the other on one core, as one table: the
# board, the program, the figure with the sound off and on, and what the
# sound costs. Every run of a bench covers the same emulated seconds from
# the program's start, so two builds' tables are comparable.
#
#   bash bench/boards.sh [--build FOLDER] [--core N] [--filter REGEX] [--instructions]
#
# The figure is emulated seconds per second of CPU time, the median of the
# bench's runs (ORVEX_BENCH_RUNS, 5 by default), with the runs' spread; the
# cost of the sound is the extra time per emulated second, as a share of the
# sound-off time and in milliseconds. The host's load average is printed
# before and after, since other work on the machine moves the figures.
# --instructions counts instead, under callgrind, the host instructions of
# one run's emulated seconds (millions per emulated second), a figure the
# host's load does not move; it takes a few minutes.
#
# FOLDER is the release build (build/release); N the core to pin the benches
# to (the last one); REGEX picks benches by name, as --benchmark_filter
# does (e.g. 'demo' or 'MPU3').
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$repo/build/release"
core=$(($(nproc) - 1))
filter=.
mode=time
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --filter) filter="$2"; shift 2 ;;
    --instructions) mode=instructions; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "boards.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [ "$mode" = instructions ] && ! command -v valgrind >/dev/null; then
  echo "boards.sh: --instructions needs valgrind" >&2
  exit 1
fi

benches=(mpu4/bench_mpu4 mpu3/bench_mpu3 sys83/bench_sys83 scorpion/bench_scorpion
         scorpion/bench_scorp1 m1sys85/bench_m1sys85 castle/bench_castle)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$1 failed:" >&2
  cat "$2" >&2
  exit 1
}

# Each bench's runs, as Google Benchmark's JSON report.
time_bench() {
  local binary="$1" name="$2"
  taskset -c "$core" "$binary" --benchmark_filter="$filter" \
    --benchmark_out="$work/$name.json" --benchmark_out_format=json \
    >/dev/null 2>"$work/$name.log" || fail "$name" "$work/$name.log"
}

# One run of each of the bench's benchmarks under callgrind, counting the
# emulated seconds alone: a line of name and count each.
count_bench() {
  local binary="$1" name="$2" bench count
  ORVEX_BENCH_RUNS=1 "$binary" --benchmark_filter="$filter" --benchmark_list_tests \
    >"$work/$name.list" 2>"$work/$name.log" || fail "$name" "$work/$name.log"
  while read -r bench; do
    ORVEX_BENCH_RUNS=1 taskset -c "$core" valgrind --tool=callgrind \
      --callgrind-out-file=/dev/null --toggle-collect='*RunEmulatedSecond*' \
      "$binary" --benchmark_filter="^$bench\$" >/dev/null 2>"$work/$name.log" ||
      fail "$bench" "$work/$name.log"
    count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$name.log")
    [ -n "$count" ] || fail "$bench" "$work/$name.log"
    printf '%s\t%s\n' "$bench" "$count" >>"$work/$name.counts"
  done <"$work/$name.list"
}

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
echo "Board benches on core $core, $(date -u '+%Y-%m-%d %H:%M UTC'), load average before: $(loadavg)"
missing=()
for bench in "${benches[@]}"; do
  binary="$build/bench/$bench"
  if [ ! -x "$binary" ]; then
    missing+=("$bench")
    continue
  fi
  if [ "$mode" = time ]; then
    time_bench "$binary" "$(basename "$bench")"
  else
    count_bench "$binary" "$(basename "$bench")"
  fi
done
echo "Load average after: $(loadavg)"
[ ${#missing[@]} -eq 0 ] || echo "Not built (build the release preset): ${missing[*]}"
# A bench none of whose names the filter matches leaves an empty report.
reports=()
for report in "$work"/*.json "$work"/*.counts; do
  [ -s "$report" ] && reports+=("$report")
done
[ ${#reports[@]} -gt 0 ] || { echo "boards.sh: no bench ran" >&2; exit 1; }

python3 - "$mode" "${reports[@]}" <<'EOF'
import json
import re
import statistics
import sys

# The board of a bench function, by its name less "BM_" and "...Second".
BOARDS = {"MPU4": "MPU4", "MPU3": "MPU3", "SYS83": "System 83", "Scorp2": "Scorpion 2",
          "Scorp1": "Scorpion 1", "M1": "M1", "SYS85": "System 85", "Castle": "Castle"}
ORDER = list(BOARDS.values())
PROGRAMS = ["demo", "test", "wait"]
RUN_PARTS = re.compile(r"^(sound|iterations|repeats):")

mode = sys.argv[1]
rows = {}

def row_of(run_name):
    parts = run_name.split("/")
    function = re.sub(r"^BM_", "", parts[0])
    function = re.sub(r"(Emulated)?Second$", "", function)
    board = BOARDS.get(function, function)
    # A bench without a program name runs the board's test program.
    program = "/".join(p for p in parts[1:] if not RUN_PARTS.match(p)) or "test"
    sound = next((p.split(":")[1] for p in parts if p.startswith("sound:")), "0")
    return rows.setdefault((board, program), {}), sound

for path in sys.argv[2:]:
    with open(path) as f:
        if path.endswith(".counts"):
            for line in f:
                name, count = line.split("\t")
                row, sound = row_of(name)
                # One iteration is one emulated second.
                seconds = int(re.search(r"/iterations:(\d+)", name).group(1))
                row[sound] = int(count) / seconds / 1e6
            continue
        report = json.load(f)
    for b in report.get("benchmarks", []):
        row, sound = row_of(b["run_name"])
        if b.get("error_occurred"):
            row.setdefault("error", b.get("error_message", "failed"))
        elif b.get("aggregate_name") == "median":
            row[sound] = b["emulated_s_per_s"]
        elif b.get("aggregate_name") == "cv":
            row["cv"] = max(row.get("cv", 0.0), b["emulated_s_per_s"])
        elif b.get("run_type") == "iteration":
            # A single run reports no aggregates.
            row.setdefault("runs" + sound, []).append(b["emulated_s_per_s"])

def order(key):
    board, program = key
    return (ORDER.index(board) if board in ORDER else len(ORDER), board,
            PROGRAMS.index(program) if program in PROGRAMS else len(PROGRAMS), program)

def cost(off, on):
    if not off:
        return ""
    if not on:
        return "no sound chips"
    if mode == "time":
        return f"{100 * (off / on - 1):+.1f} % ({1000 / on - 1000 / off:+.3f} ms per emulated s)"
    return f"{100 * (on / off - 1):+.1f} % ({on - off:+.2f} M per emulated s)"

def figure(v):
    if not v:
        return "-"
    return f"{v:.0f}" if mode == "time" else f"{v:.2f}"

print()
print(f"{'board':<11} {'program':<9} {'sound off':>10} {'sound on':>9} {'spread':>7}  cost of sound")
for key in sorted(rows, key=order):
    row = rows[key]
    if "error" in row:
        print(f"{key[0]:<11} {key[1]:<9} skipped: {row['error']}")
        continue
    for sound in "01":
        if sound not in row and "runs" + sound in row:
            row[sound] = statistics.median(row["runs" + sound])
    off, on = row.get("0"), row.get("1")
    spread = f"{100 * row['cv']:.1f} %" if "cv" in row else ""
    print(f"{key[0]:<11} {key[1]:<9} {figure(off):>10} {figure(on):>9} {spread:>7}  {cost(off, on)}")
print()
if mode == "time":
    print("Emulated seconds per second of the bench's CPU time, medians; spread: the")
    print("largest coefficient of variation of the runs.")
else:
    print("Millions of host instructions per emulated second, over one run (callgrind).")
EOF
