#!/usr/bin/env bash
# The program's CPU use, all threads together, under a virtual display with
# Mesa's software renderer: 10 s on the launcher, on the front end's title
# and main menu, and on the demo machine running at real time. It follows the scripted
# play's steps (tests/play) to get there and reads the process's CPU time
# from /proc before and after each stretch.
#
#   bash bench/cpu_usage/cpu_usage.sh [BUILD_FOLDER] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$repo/build/release}" && pwd)"
seconds="${2:-10}"
orvex="$build/src/app/orvex"
[ -x "$orvex" ] || { echo "cpu_usage: no program at $orvex; build the release preset" >&2; exit 1; }

if [ -z "${CPU_USAGE_DISPLAY:-}" ]; then
  CPU_USAGE_DISPLAY=1 exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$build" "$seconds"
fi

export LIBGL_ALWAYS_SOFTWARE=1
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ORVEX_HOME="$work/program"
bash "$repo/scripts/install-packs.sh" "$build" > "$work/install.log"

ticks=$(getconf CLK_TCK)
# User and system time of every thread of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v n="$1" \
    'BEGIN { printf "%-12s %6.1f %% of one core\n", n, 100 * d / t / s }'
}

# Panel places as in the scripted play: the panel sits below a 19-pixel
# menu bar in a window of its own size.
# The pointer moves first and rests: a window over the panel decides whether
# it takes a click by where the pointer was on the frame before.
click() {
  xdotool mousemove --window "$wid" "$1" $((19 + $2))
  sleep 0.3
  xdotool click 1
  xdotool mousemove 0 0
}

"$orvex" > "$work/orvex.log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 100); do
  wid="$(xdotool search --onlyvisible --pid "$pid" --name '^Orvex - Version' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "cpu_usage: the launcher did not appear" >&2; exit 1; }
sleep 2
measure launcher

for _ in $(seq 1 60); do
  [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex" ] && break
  xdotool mousemove --window "$wid" 78 152 click 1
  sleep 1
done
sleep 2
# The intro, the title with its pulsing start button, then the main menu
# with its corner badge.
click 512 400
sleep 2
measure title
click 512 600
sleep 2
measure main-menu

# The local library, the demo's row, its profile: the machine runs.
click 512 190
sleep 2
click 120 60
sleep 2
click 200 80
sleep 5
measure demo
