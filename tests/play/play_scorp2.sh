#!/usr/bin/env bash
# Plays the Scorpion 2 demo machine as a user would, under a virtual
# display: the launcher's "Apply and Launch", the intro, the title, the main
# menu, the local library's Scorpion 2 demo row, its
# information screen and profile 0; then the machine runs and its
# dot-matrix board shows the game's text on the dots, and Debug > System
# Board 2 opens the board's windows (the secondary debugger and the board's
# hardware window). Each step leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-scorp2

source "$(dirname "$0")/play_common.sh"

# The dot-matrix display's text rows, the machine's caption and the whole
# panel (panel pixels); the Debug menu and its second item (window pixels).
dots=(340 140 680 200)
caption=(300 20 724 60)
debug_menu=(445 9)
board2=(460 50)
whole=(0 0 1024 768)

start
click_until scorp2-1-title 512 400 mean 150 "${title[@]}"
click_until scorp2-2-main-menu 512 600 mean 130 "${menu[@]}"
click_until scorp2-3-local-library 512 190 mean 62 "${library[@]}"
# The library's rows are 38 pixels apart.
click_until scorp2-4-layout-info 120 $((60 + 38 * $(library_row "Orvex Scorpion 2 Demo.oxd"))) \
  yellow 50 "${info[@]}"
click_until scorp2-5-machine-shown 200 80 mean 60 "${caption[@]}"

# The board's program draws the game's "INSERT COIN" on the dots.
until=$(step_until)
while [ "$SECONDS" -lt "$until" ]; do
  dump scorp2-6-dot-matrix
  [ "$(mean scorp2-6-dot-matrix "${dots[@]}")" -gt 18 ] && break
  sleep 0.5
done
keep scorp2-6-dot-matrix
[ "$(mean scorp2-6-dot-matrix "${dots[@]}")" -gt 18 ] || fail "the dot-matrix display stayed dark"

# Debug > System Board 2: the dot-matrix board's windows open over the panel.
cp "$work/scorp2-6-dot-matrix.xwd" "$work/before-windows.xwd"
until=$(step_until)
try=0
while [ "$SECONDS" -lt "$until" ]; do
  if [ $((try++ % 8)) -eq 0 ]; then
    wclick "${debug_menu[@]}"
    wclick "${board2[@]}"
    xdotool mousemove 0 0
  fi
  sleep 0.5
  dump scorp2-7-board-windows
  [ "$(diff_of scorp2-7-board-windows before-windows "${whole[@]}")" -gt 6 ] && break
done
keep scorp2-7-board-windows
[ "$(diff_of scorp2-7-board-windows before-windows "${whole[@]}")" -gt 6 ] ||
  fail "System Board 2 opened no window"
echo "$name: the Scorpion 2 demo showed its dots and its board's windows; screenshots in $artefacts"
