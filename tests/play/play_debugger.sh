#!/usr/bin/env bash
# A debugger session on the MPU4 demo machine as a newcomer has it, under a
# virtual display: the machine started from the library, Debug > System
# Board 1 opens the board's hardware window, the debugger and the
# Peripherals Viewer side by side within the screen; a PC breakpoint at the
# top of the demo's main loop (passed many times a frame) stops the machine
# there, and three presses of Step walk on through the loop's first
# instructions. PC and the registers are read from the hardware window's
# boxes as the user sees them (selected and copied), and checked against
# the demo program's own source. Each step leaves a screenshot.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-debugger

source "$(dirname "$0")/play_common.sh"

# The addresses the session needs, from the demo program's source: the top
# of the main loop (MAIN: CLR STROBE, then JSR SETSTROBE, whose first
# instruction is LDB STROBE), and the instruction after that LDB, where
# three steps from MAIN arrive. A copy of the source gets a label there and
# a word naming each address at $FFF0, below the vectors.
address_of() {
  local label="$1" copy="$work/where.asm"
  awk '{ print } /^SETSTROBE/ { getline; print; print "PLAYSTEP3" }' \
    "$repo/assets/demo/demo_game.asm" > "$copy"
  printf '        ORG     $FFF0\n        FDB     %s\n' "$label" >> "$copy"
  "$build/tools/asm6809/orvex-asm6809" "$copy" -o "$work/where.bin" --base 0xC000 > /dev/null ||
    fail "the demo program's source did not assemble"
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); print("%02X%02X" % (d[0x3FF0], d[0x3FF1]))' \
    "$work/where.bin"
}
main_loop="$(address_of MAIN)"
after_three="$(address_of PLAYSTEP3)"
grep -q '^SETSTROBE' "$repo/assets/demo/demo_game.asm" || fail "no SETSTROBE in the demo program"

# The three windows' first places on a window of W x H below its menu bar,
# as the debugger lays them out: the debugger down the right-hand side, the
# hardware window above the viewer on the left.
places() {
  local w="$1" h="$2" top=19
  local height=$((h - top))
  local debugger_w=$((w - 680))
  [ "$debugger_w" -lt 600 ] && debugger_w=600
  [ "$debugger_w" -gt 900 ] && debugger_w=900
  [ "$debugger_w" -gt "$w" ] && debugger_w="$w"
  local left_w=$((w - debugger_w))
  local viewer_h=$((height / 2))
  [ "$viewer_h" -lt 300 ] && viewer_h=300
  hardware=(0 "$top" "$left_w" $((top + height - viewer_h)))
  viewer=(0 $((top + height - viewer_h)) "$left_w" "$h")
  debugger=("$left_w" "$top" "$w" "$h")
}

# Whether a window's title bar lies at the top of rectangle X1 Y1 X2 Y2 of
# the dump NAME: a strip of the dark title colour, and the window's
# background (not the panel) below it.
titled() {
  python3 - "$work/$1.xwd" "${@:2}" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["PLAY_HERE"], "..", "smoke"))
from xwd_to_png import read_xwd
path, x1, y1, x2, y2 = sys.argv[1], *map(int, sys.argv[2:6])
width, height, rows = read_xwd(open(path, "rb").read())
def strip(y):
    row = rows[y]
    return [tuple(row[x * 3:x * 3 + 3]) for x in range(x1 + 6, min(x2, width) - 30)]
# The title bar's middle row: one colour along most of it but for its
# caption, a muted blue (the theme's title colours).
mid = strip(y1 + 9)
common = max(set(mid), key=mid.count)
share = mid.count(common) / max(len(mid), 1)
r, g, b = common
print(1 if share > 0.4 and b > r and b > g and b < 200 else 0)
PY
}
export PLAY_HERE="$here"

# The hardware window's register boxes are window pixels, set once its
# place is known; `read_box` reads them.

start
measure_window
places "$win_w" "$win_h"
to_demo dbg-1

# Debug > System Board 1: the three windows open, each in its place, none
# over another, all within the program's window.
cp "$work/dbg-1-machine-running.xwd" "$work/before-windows.xwd"
PLAY_WINDOW_PIXELS=1 open_window dbg-2-windows before-windows 20 "${debug_menu[@]}" "${board1[@]}" \
  "${debugger[@]}"
sleep 2
shot dbg-2-windows
for window in hardware viewer debugger; do
  declare -n rect="$window"
  [ "$(titled dbg-2-windows "${rect[@]}")" = 1 ] ||
    fail "the $window window did not open at ${rect[*]} of a ${win_w}x${win_h} window"
done

# The debugger's controls and the hardware window's register boxes, in
# window pixels from the windows' places.
dx="${debugger[0]}"
step_button=($((dx + 55)) 56)
pc_check=($((dx + 17)) 374)
pc_box=($((dx + 70)) 374)
hx="${hardware[0]}"
disable_debug=($((hx + 17)) 104)
reg_b=($((hx + 105)) 151)
reg_s=($((hx + 315)) 197)
reg_pc=($((hx + 60)) 220)
enable_viewer=($((viewer[0] + 17)) $((viewer[1] + 36)))

# The viewer enabled: the board's lamps, display and multiplex fill it.
wclick "${enable_viewer[@]}"
xdotool mousemove 0 0

# "Disable Debug", ticked at start-up, silences the breaks: it is unticked
# first, as the hardware window shows it at its top.
wclick "${disable_debug[@]}"
xdotool mousemove 0 0

# The PC breakpoint: the main loop's address typed into the PC box, then
# the box beside it ticked. The running machine stops there, and the
# hardware window's PC box shows it.
retype "${pc_box[@]}" "$main_loop"
wclick "${pc_check[@]}"
xdotool mousemove 0 0
until=$(step_until)
pc=""
while [ "$SECONDS" -lt "$until" ]; do
  pc="$(read_box "${reg_pc[@]}")"
  [ "$pc" = "$main_loop" ] && break
  sleep 1
done
shot dbg-3-at-main-loop
[ "$pc" = "$main_loop" ] || fail "the machine did not stop at the main loop's $main_loop (PC shows '$pc')"
# The loop runs at the top of the stack.
s_at_break="$(read_box "${reg_s[@]}")"
[ "$s_at_break" = "07F0" ] || fail "S shows '$s_at_break' at the main loop, not 07F0"

# Step three times: CLR STROBE, JSR SETSTROBE, LDB STROBE. Each press moves
# PC on; a press the busy program lost is pressed again.
for n in 1 2 3; do
  before="$pc"
  until=$(step_until)
  try=0
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && { wclick "${step_button[@]}"; xdotool mousemove 0 0; }
    sleep 0.5
    pc="$(read_box "${reg_pc[@]}")"
    [ -n "$pc" ] && [ "$pc" != "$before" ] && break
  done
  [ "$pc" != "$before" ] || fail "Step $n left PC at $before"
  shot "dbg-4-step-$n"
done

# After the three: PC at the instruction after LDB STROBE, B the strobe
# just cleared, and the stack holding JSR's return address.
[ "$pc" = "$after_three" ] || fail "three steps from $main_loop left PC at $pc, not $after_three"
b="$(read_box "${reg_b[@]}")"
[ "$b" = "00" ] || fail "B shows '$b' after LDB STROBE, not 00"
s="$(read_box "${reg_s[@]}")"
[ "$s" = "07EE" ] || fail "S shows '$s' after JSR, not 07EE"
stop
echo "$name: the debugger stopped the demo at $main_loop and stepped to $after_three; screenshots in $artefacts"
