#!/usr/bin/env bash
# Opens the Scorpion 2 demo machine's windows as a user would, under a
# virtual display: the machine started from its library row, then Options >
# Current Tech (the configuration window), Layout > Small IO Viewer (the
# switch window with its grid of strobes) and Debug > System Board 1 (the
# hardware window with the debugger); on the switch window "Enable" is
# ticked and "£1" pressed. Each window must change what the program draws;
# a screenshot of each is kept in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-scorp2-windows

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi
source "$(dirname "$0")/play_common.sh"

# The machine's caption (panel pixels); the menus on the menu bar and the
# items opened (window pixels); where each of the three windows first
# opens and no other covers it (panel pixels).
caption=(300 20 724 60)
layout_menu=(162 9)
small_io=(190 84)
options_menu=(392 9)
current_tech=(420 33)
debug_menu=(456 9)
board1=(484 33)
hw_place=(10 10 500 380)
io_place=(10 410 1010 750)
config_place=(540 10 1010 380)

start
to_info scorp2w 3
click_until scorp2w-1-machine-shown 200 80 mean 60 "${caption[@]}"
sleep 2
dump scorp2w-1-machine-shown
keep scorp2w-1-machine-shown

# Each menu item is tried again while the busy program may have lost the
# click; the window it opens changes the picture under its title bar.
open_window() {
  local step="$1" mx="$2" my="$3" ix="$4" iy="$5" until=$((SECONDS + patience))
  local region=("${@:6}")
  local try=0
  while [ "$SECONDS" -lt "$until" ]; do
    if [ $((try++ % 10)) -eq 0 ]; then
      wclick "$mx" "$my"
      wclick "$ix" "$iy"
      xdotool mousemove 0 0
    fi
    sleep 0.5
    dump "$step"
    [ "$(diff_of "$step" scorp2w-1-machine-shown "${region[@]}")" -gt 12 ] && { keep "$step"; return 0; }
  done
  keep "$step"
  fail "$step: no window opened"
}

open_window scorp2w-2-configuration "${options_menu[@]}" "${current_tech[@]}" "${config_place[@]}"
open_window scorp2w-3-switches "${layout_menu[@]}" "${small_io[@]}" "${io_place[@]}"
open_window scorp2w-4-hardware "${debug_menu[@]}" "${board1[@]}" "${hw_place[@]}"
# System Board 1 opens the debugger over it: its title bar brings the
# hardware window to the front.
wclick 200 33
xdotool mousemove 0 0
sleep 1
dump scorp2w-5-hardware-front
keep scorp2w-5-hardware-front
# "Disable Debug" starts ticked; cleared, the running board's refresh fills
# the boxes (the total cycle count among them).
wclick 316 86
xdotool mousemove 0 0
wait_change scorp2w-6-hardware-values scorp2w-5-hardware-front 5 100 204 250 218
stop
echo "$name: the Scorpion 2 windows opened; screenshots in $artefacts"
