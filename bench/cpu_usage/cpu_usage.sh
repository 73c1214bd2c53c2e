#!/usr/bin/env bash
# The program's CPU use, all threads together, under a virtual display with
# Mesa's software renderer: 10 s on the launcher, on the front end's intro,
# title and main menu, and on each demo machine running at real time and left
# idle (the program started afresh for each), then again after one coin
# (the demos' "10p IN" button) has lit its credit lamps, and once more after
# a game on that credit (START held as a finger would, then the game left to
# end) has come to rest. It walks the front end with
# the scripted play's helpers (tests/play), each step checked on a
# screenshot, and reads the process's CPU time from /proc before and after
# each stretch.
#
#   bash bench/cpu_usage/cpu_usage.sh [BUILD_FOLDER] [SECONDS] [DEMO...]
#
# Each row reads "NAME  P % of one core"; intro is the intro's logo,
# credits its credit pages later on, coin-DEMO is the demo after the coin,
# game-DEMO after the game. DEMO names the machines to measure (mpu4 mpu3 castle scorp2 sys83 sys85
# m1, all when none is given). The screenshots of the last run are left in
# BUILD_FOLDER/bench/cpu_usage/.
#
# CPU_USAGE_WM=openbox runs the whole bench under that window manager;
# CPU_USAGE_AUDIO names SDL's audio driver (dummy when unset; disk writes
# the sound to a file in the work folder; a name SDL lacks, such as silent,
# leaves the program without a sound device).
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build/release}" && pwd)"
seconds="${2:-10}"
demos=("${@:3}")
[ ${#demos[@]} -gt 0 ] || demos=(mpu4 mpu3 castle scorp2 scorp1 sys83 sys85 m1)
# ORVEX_PROGRAM measures another build of the program with the same folder.
orvex="${ORVEX_PROGRAM:-$build/src/app/orvex}"
[ -x "$orvex" ] || { echo "cpu_usage: no program at $orvex; build the release preset" >&2; exit 1; }
artefacts="$build/bench/cpu_usage"
name=cpu_usage

# The play's helpers: a virtual display of its own, a fresh program folder
# with the packs and demo machines, start, stop and the checked clicks.
source "$repo/tests/play/play_common.sh" "$build" "$seconds" "${demos[@]}"
export LIBGL_ALWAYS_SOFTWARE=1
if [ -n "${CPU_USAGE_AUDIO:-}" ]; then
  export SDL_AUDIODRIVER="$CPU_USAGE_AUDIO" SDL_DISKAUDIOFILE="$work/sdlaudio.raw"
fi
# The window manager, once, before the first window.
start_wm() {
  [ -n "${CPU_USAGE_WM:-}" ] || return 0
  "$CPU_USAGE_WM" > "$work/wm.log" 2>&1 &
  helpers+=("$!")
  sleep 2
}

ticks=$(getconf CLK_TCK)
# User and system time of every thread of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# measure NAME [SECONDS]: the stretch lasts the bench's seconds unless given.
measure() {
  local before after length="${2:-$seconds}"
  before=$(cpu_ticks)
  sleep "$length"
  after=$(cpu_ticks)
  awk -v d=$((after - before)) -v t="$ticks" -v s="$length" -v n="$1" \
    'BEGIN { printf "%-12s %6.1f %% of one core\n", n, 100 * d / t / s }'
}

# The local library's row of each demo machine: its package's place among
# the library's packages, as the scripted plays find them.
library_row_of() {
  local package
  case "$1" in
    mpu4) package="Orvex Demo.oxd" ;; mpu3) package="Orvex MPU3 Demo.oxd" ;;
    castle) package="Orvex Rev 1E Castle Demo.oxd" ;; scorp2) package="Orvex Scorpion 2 Demo.oxd" ;;
    scorp1) package="Orvex Scorpion 1 Demo.oxd" ;; sys83) package="Orvex System 83 Demo.oxd" ;;
    sys85) package="Orvex System 85 Demo.oxd" ;; m1) package="Orvex M1 Demo.oxd" ;;
    *) fail "no demo machine called $1" ;;
  esac
  library_row "$package"
}

start_wm
"$orvex" > "$work/orvex.log" 2>&1 &
pid=$!
find_launcher
sleep 2
measure launcher
open_main
# The intro as a new user sees it, its logo and then its credit pages
# fading in and out (it runs for about a minute): the logo's fade, which
# lasts some 6 s (4 s of it measured), and a stretch later on among the
# credit pages. Then the title with its pulsing start button, then the main
# menu with its corner badge.
shot intro
measure intro 4
sleep 10
shot credits
measure credits
click_until title 512 400 mean 150 "${title[@]}"
sleep 2
measure title
click_until main-menu 512 600 mean 130 "${menu[@]}"
sleep 2
measure main-menu
click_until library 512 190 mean 62 "${library[@]}"
sleep 2
measure library
stop

# Each demo machine from its information screen and profile 0: the panel
# takes the place of the information screen, and the machine runs.
for demo in "${demos[@]}"; do
  row="$(library_row_of "$demo")"
  start
  to_info "$demo" "$row"
  click_change "$demo-running" 200 80 "$demo-layout-info" 20 0 0 1024 768
  sleep 5
  shot "$demo-measured"
  measure "demo-$demo"
  click 760 665
  sleep 3
  shot "$demo-coin"
  measure "coin-$demo"
  # Every demo's START lamp lies at the same place. The longest game (the
  # MPU4's three reels, or a chase) is over well within the wait.
  at 512 665
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  xdotool mousemove 0 0
  sleep 15
  shot "$demo-game"
  measure "game-$demo"
  stop
done
