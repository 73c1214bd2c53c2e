#!/usr/bin/env bash
# Opens the M1 or System 85 demo machine's windows as a user would, under a
# virtual display: the machine started from its library row, then Options >
# Current Tech (the configuration window), Layout > Small IO Viewer (the
# switch window) and Debug > System Board 1 (the hardware window with the
# debugger). Each window must change what the program draws; a screenshot
# of each is kept in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
row="$4"      # the library row, from 0
machine="$5"  # for messages
name="play-$machine-windows"

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi
source "$(dirname "$0")/play_common.sh"

# The menus on the menu bar and the items opened, in window pixels.
layout_menu=(162 9)
small_io=(190 84)
options_menu=(392 9)
current_tech=(420 33)
debug_menu=(456 9)
board1=(484 33)
# The title bars of the three windows where each first opens.
hw_title=(30 32 300 46)
io_title=(250 62 500 76)
config_title=(470 92 700 106)

start
dump 1-intro
keep 1-intro
to_info 2 "$row"
click_until 3-machine-running 200 80 mean 25 "${alpha[@]}"
sleep 2
dump 3-machine-shown
keep 3-machine-shown

# Each menu item is tried again while the busy program may have lost the
# click; the window it opens changes the panel's picture.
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
    [ "$(diff_of "$step" 3-machine-shown "${region[@]}")" -gt 20 ] && { keep "$step"; return 0; }
  done
  keep "$step"
  fail "$step: no window opened"
}

open_window 4-configuration "${options_menu[@]}" "${current_tech[@]}" "${config_title[@]}"
open_window 5-switches "${layout_menu[@]}" "${small_io[@]}" "${io_title[@]}"
open_window 6-hardware "${debug_menu[@]}" "${board1[@]}" "${hw_title[@]}"
stop
echo "$name: the $machine windows opened; screenshots in $artefacts"
