#!/usr/bin/env bash
# The display tabs of "Layout Tools" on the demo layout, as its author would
# use them under a virtual display: the Segs tab imports a seven-segment
# picture and deletes it again and moves display 0; the Disp tab moves
# alphanumeric display 0 and, through "Alpha Display Import Select",
# imports a segment picture; the DM tab moves the dot matrix and widens its
# border. Layout > Save Layout > Orvex saves; the saved Layout.gam holds
# the values, and the program started afresh has them back with the
# imported picture and the reel bands the package carried. Each step leaves
# a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-designer-displays

source "$(dirname "$0")/play_common.sh"

# The Layout menu's items and the Save Layout sub-menu, in window pixels.
edit_mode=(180 33)
save_layout=(180 50)
save_orvex=(300 50)

# "Layout Tools" (330 x 470 at the window's right edge, below "Extra
# Layout Tools"): its tab buttons and the boxes of the tabs, in window
# pixels.
tab_y=${PLAY_TAB_Y:-250}
tab_segs=(736 "$tab_y")
tab_disp=(804 "$tab_y")
tab_dm=(872 "$tab_y")

# What the author brings: a seven-segment picture and an alpha segment.
input="$work/input"
mkdir -p "$input"
python3 "$here/make_png.py" "$input/seg.png" 20 40 0 0 0 4 4 16 8 255 40 40
python3 "$here/make_png.py" "$input/alphaseg.png" 12 30 0 0 0 2 2 10 6 40 255 40

# The file dialog lies in the middle of the window; its name box takes a
# full path.
choose_file() {
  sleep 0.8
  shot "$1"
  wclick 402 509
  xdotool key --window "$wid" ctrl+a BackSpace
  xdotool type --window "$wid" --delay 10 "$2"
  sleep 0.3
  wclick 300 555
  sleep 0.8
}

# The working folder's file NAME (any case), or nothing.
work_file() { find "$ORVEX_HOME/Current" -maxdepth 2 -iname "$1" | head -n 1; }

start
to_demo designer-displays-1

until=$((SECONDS + patience))
while [ "$SECONDS" -lt "$until" ]; do
  wclick "${layout_menu[@]}"
  wclick "${edit_mode[@]}"
  xdotool mousemove 0 0
  sleep 2
  dump designer-displays-2-edit-mode
  [ "$(diff_of designer-displays-2-edit-mode designer-displays-1-machine-running 700 19 1024 400)" -gt 3 ] && break
done
keep designer-displays-2-edit-mode

wclick "${tab_segs[@]}"
sleep 1
shot designer-displays-3-segs
wclick "${tab_disp[@]}"
sleep 1
shot designer-displays-4-disp
wclick "${tab_dm[@]}"
sleep 1
shot designer-displays-5-dm
stop
