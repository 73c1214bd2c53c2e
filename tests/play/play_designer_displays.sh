#!/usr/bin/env bash
# The display tabs of "Layout Tools" on the demo layout, as its author would
# use them under a virtual display: the Segs tab moves seven-segment
# display 0, the Disp tab alphanumeric display 0 and the DM tab the dot
# matrix. The Segs tab then imports a glass picture and a back picture of
# the seven-segment set and deletes the back again; the Disp tab's Import
# opens "Alpha Display Import Select", which imports the alphanumeric
# background and segment 1. Each picture is picked in the file dialog by
# its full path. Layout > Save Layout > Orvex saves; the saved Layout.gam
# holds the values, and the program started afresh has them back with the
# pictures imported (and without the one deleted) and the reel band
# pictures the package carried. Each step leaves a screenshot in the
# artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-designer-displays

source "$(dirname "$0")/play_common.sh"

# The Layout menu's items and the Save Layout sub-menu, in window pixels.
save_layout=(180 50)
save_orvex=(300 50)

# "Layout Tools" (at the window's right edge, below "Extra Layout Tools"):
# its tab buttons and the X boxes of the tabs, in window pixels.
tab_segs=(757 305)
tab_disp=(833 305)
tab_dm=(903 305)
segs_x=(727 521)
disp_x=(727 401)
dm_x=(727 401)
# The values typed: display 0's X on the Segs and Disp tabs, the dot
# matrix's X.
segs_value=333
disp_value=222
dm_value=111

# The pictures the author brings, each of one colour the panel shows.
input="$work/input"
mkdir -p "$input"
python3 "$here/make_png.py" "$input/glass.png" 56 88 40 40 40
python3 "$here/make_png.py" "$input/back.png" 56 88 255 0 255
python3 "$here/make_png.py" "$input/alpha-back.png" 36 56 0 200 255
python3 "$here/make_png.py" "$input/alpha-seg1.png" 36 56 255 255 0

# The Segs tab scrolled to its end: the picture options "Back" and
# "Glass", and the Import and Delete buttons below them; the Disp tab's
# Import. Window pixels with "Layout Tools" where it first opens: after a
# dialog it opens again 19 pixels higher (see tools_dy).
segs_back=(711 676)
segs_glass=(976 699)
segs_import=(727 721)
segs_delete=(784 721)
disp_import=(727 614)
# "Alpha Display Import Select", where it first opens: its options
# "Background" and "Segment 1 - Top", and its Import button.
alpha_window=(60 60 315 525)
alpha_back=(77 97)
alpha_seg1=(77 120)
alpha_import=(93 511)
# The file dialog in the middle of the window: its title, its name box
# (which takes a full path) and its Open button.
dialog_title=(260 196 760 208)
dialog_name=(402 509)
dialog_open=(300 555)
# The seven-segment digits and the alphanumeric display as the panel shows
# them beside "Layout Tools", in window pixels.
digits=(300 500 600 615)
alpha_cells=(320 110 690 170)

# How far "Layout Tools" now sits from where it first opened: a dialog's
# frames draw no menu bar, and the window docked again after them sits at
# the top of the screen's work area without it.
tools_dy() {
  dump tools-place
  if [ "$(PLAY_WINDOW_PIXELS=1 mean tools-place 780 255 1000 262)" -gt 40 ]; then
    echo -19
  else
    echo 0
  fi
}

# Ticks the option at window pixel X Y, again while the busy program lost
# the click, until its dot shows.
tick() {
  local x="$1" y="$2" until=$(step_until) try=0
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && { wclick "$x" "$y"; xdotool mousemove 0 0; }
    sleep 0.5
    dump option
    [ "$(PLAY_WINDOW_PIXELS=1 mean option $((x - 3)) $((y - 3)) $((x + 3)) $((y + 3)))" -gt 90 ] &&
      return 0
  done
  keep option
  fail "the option at $x $y was not ticked"
}

# Presses the Import button at window pixel X Y until the file dialog
# shows, picks FILE by its full path and presses Open until TARGET in the
# working folder shows it; the dump NAME shows the panel then.
import_picture() {
  local name="$1" x="$2" y="$3" file="$4" target="$5" until=$(step_until) try=0
  dump "$name-before"
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && { wclick "$x" "$y"; xdotool mousemove 0 0; }
    sleep 0.5
    dump "$name-dialog"
    [ "$(PLAY_WINDOW_PIXELS=1 diff_of "$name-dialog" "$name-before" "${dialog_title[@]}")" -gt 20 ] && break
  done
  keep "$name-dialog"
  until=$(step_until)
  try=0
  while [ "$SECONDS" -lt "$until" ]; do
    [ -n "$(picture "$target")" ] && [ "$(same "$file" "$(picture "$target")")" = 1 ] &&
      { shot "$name"; return 0; }
    if [ $((try++ % 10)) -eq 0 ]; then
      wclick "${dialog_name[@]}"
      xdotool key --window "$wid" ctrl+a BackSpace
      xdotool type --window "$wid" --delay 20 "$file"
      sleep 0.3
      wclick "${dialog_open[@]}"
      xdotool mousemove 0 0
    fi
    sleep 0.5
  done
  shot "$name"
  fail "$name: the dialog's $file did not reach $target"
}

# Clicks the tab button at window pixel X Y, again while the busy program
# lost the click, until the tab's body in "Layout Tools" changes (each use
# here opens another tab than the one showing).
open_tab() {
  local x="$1" y="$2" until=$(step_until) try=0
  dump tab-before
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && { wclick "$x" "$y"; xdotool mousemove 0 0; }
    sleep 0.5
    dump tab
    [ "$(PLAY_WINDOW_PIXELS=1 diff_of tab tab-before 700 320 1000 700)" -gt 5 ] && { sleep 1; return 0; }
  done
  keep tab
  fail "the tab at $x $y did not open"
}

# 1 when two pictures show the same: the program writes an imported
# seven-segment picture afresh.
same() { python3 "$here/same_png.py" "$1" "$2"; }

# The working folder's picture NAME (names compare without regard to case);
# empty when there is none.
picture() {
  find "$ORVEX_HOME/Current" -mindepth 2 -maxdepth 2 -iname "$1" | head -n 1
}

start
to_demo designer-displays-1

open_edit_mode designer-displays-2-edit-mode designer-displays-1-machine-running

open_tab "${tab_segs[@]}"
shot designer-displays-3-segs
set_box "${segs_x[@]}" "$segs_value"
shot designer-displays-3-segs-edited
open_tab "${tab_disp[@]}"
set_box "${disp_x[@]}" "$disp_value"
shot designer-displays-4-disp-edited
open_tab "${tab_dm[@]}"
set_box "${dm_x[@]}" "$dm_value"
shot designer-displays-5-dm-edited
xdotool mousemove 0 0

# The Segs tab's pictures: the glass imported, the back imported and then
# deleted, the digits showing each change.
open_tab "${tab_segs[@]}"
wat 860 600
for _ in $(seq 1 25); do
  xdotool click 5
  sleep 0.05
done
xdotool mousemove 0 0
sleep 1
shot designer-displays-6-segs-pictures
tick "${segs_glass[@]}"
import_picture designer-displays-6-segs-glass "${segs_import[@]}" "$input/glass.png" 7SegGlass.png
dy="$(tools_dy)"
tick "${segs_back[0]}" $((segs_back[1] + dy))
cp "$work/designer-displays-6-segs-glass.xwd" "$work/before-back.xwd"
import_picture designer-displays-6-segs-back "${segs_import[0]}" $((segs_import[1] + dy)) \
  "$input/back.png" 7Seg0.png
PLAY_WINDOW_PIXELS=1 wait_change designer-displays-6-segs-back-shown before-back 10 "${digits[@]}"
dy="$(tools_dy)"
until=$(step_until)
try=0
while [ "$SECONDS" -lt "$until" ] && [ -n "$(picture 7Seg0.png)" ]; do
  [ $((try++ % 8)) -eq 0 ] && { wclick "${segs_delete[0]}" $((segs_delete[1] + dy)); xdotool mousemove 0 0; }
  sleep 0.5
done
[ -z "$(picture 7Seg0.png)" ] || fail "Delete left 7Seg0.png in the working folder"
PLAY_WINDOW_PIXELS=1 wait_change designer-displays-6-segs-back-deleted designer-displays-6-segs-back-shown 10 \
  "${digits[@]}"

# The Disp tab's Import: the alphanumeric background (ticked as the window
# opens) and segment 1.
dy="$(tools_dy)"
open_tab "${tab_disp[0]}" $((tab_disp[1] + dy))
dump before-alpha-import
until=$(step_until)
try=0
while :; do
  [ $((try++ % 8)) -eq 0 ] && { wclick "${disp_import[0]}" $((disp_import[1] + dy)); xdotool mousemove 0 0; }
  sleep 0.5
  dump designer-displays-7-alpha-import
  [ "$(PLAY_WINDOW_PIXELS=1 diff_of designer-displays-7-alpha-import before-alpha-import "${alpha_window[@]}")" -gt 20 ] && break
  [ "$SECONDS" -lt "$until" ] || { keep designer-displays-7-alpha-import; fail "Import did not open Alpha Display Import Select"; }
done
keep designer-displays-7-alpha-import
tick "${alpha_back[@]}"
import_picture designer-displays-7-alpha-back "${alpha_import[@]}" "$input/alpha-back.png" AlphaSeg0.png
PLAY_WINDOW_PIXELS=1 wait_change designer-displays-7-alpha-back-shown designer-displays-7-alpha-import 10 \
  "${alpha_cells[@]}"
tick "${alpha_seg1[@]}"
import_picture designer-displays-7-alpha-seg1 "${alpha_import[@]}" "$input/alpha-seg1.png" AlphaSeg1.png

# Layout > Save Layout > Orvex writes the working folder's Layout.gam and
# the library's package.
touch "$work/before-save"
gam=""
until=$(step_until)
try=0
while [ "$SECONDS" -lt "$until" ] && [ -z "$gam" ]; do
  if [ $((try++ % 10)) -eq 0 ]; then
    wclick "${layout_menu[@]}"
    wat "${save_layout[@]}"
    sleep 0.5
    wat "${save_orvex[@]}"
    wclick "${save_orvex[@]}"
    xdotool mousemove 0 0
  fi
  sleep 0.5
  gam="$(find "$ORVEX_HOME/Current" -iname Layout.gam -newer "$work/before-save" | head -n 1)"
done
[ -n "$gam" ] || fail "Layout > Save Layout > Orvex wrote no Layout.gam"
shot designer-displays-8-saved
cp "$gam" "$artefacts/Layout.gam"
bands="$work/bands"
mkdir -p "$bands"
find "$(dirname "$gam")" -maxdepth 1 -iname 'Reel[0-9].png' -exec cp {} "$bands" \;
[ -n "$(ls "$bands")" ] || fail "the demo layout has no reel band pictures"

has_values() {
  local file="$1"
  grep -q "^Segs7X, 0, $segs_value"$'\r'"\?\$" "$file" || return 1
  grep -q "^AlphaX, 0, $disp_value"$'\r'"\?\$" "$file" || return 1
  grep -q "^DotMatX, , $dm_value"$'\r'"\?\$" "$file" || return 1
}
# The pictures beside the layout file: those imported, and no back of the
# seven-segment set.
has_pictures() {
  local folder="$1" name file
  for name in 7SegGlass.png:glass.png AlphaSeg0.png:alpha-back.png AlphaSeg1.png:alpha-seg1.png; do
    file="$(find "$folder" -maxdepth 1 -iname "${name%%:*}" | head -n 1)"
    [ -n "$file" ] && [ "$(same "$file" "$input/${name#*:}")" = 1 ] || { echo "${name%%:*}"; return 1; }
  done
  [ -z "$(find "$folder" -maxdepth 1 -iname 7Seg0.png)" ] || { echo "7Seg0.png (deleted)"; return 1; }
}
has_values "$gam" || fail "the saved Layout.gam lacks the values: $(grep -E "^(Segs7X, 0|AlphaX, 0|DotMatX)," "$gam" | tr -d '\r')"
missing="$(has_pictures "$(dirname "$gam")")" || fail "the saved layout's pictures differ: $missing"
stop

# Started afresh, the library's package gives them back, and the reel
# bands it carried.
start
to_demo designer-displays-9-reloaded
gam="$(find "$ORVEX_HOME/Current" -iname Layout.gam | head -n 1)"
has_values "$gam" || fail "the reloaded layout lacks the edited values"
missing="$(has_pictures "$(dirname "$gam")")" || fail "the reloaded layout's pictures differ: $missing"
for band in "$bands"/*; do
  again="$(find "$(dirname "$gam")" -maxdepth 1 -iname "$(basename "$band")" | head -n 1)"
  [ -n "$again" ] && cmp -s "$band" "$again" || fail "reel band $(basename "$band") did not survive"
done
stop
echo "$name: the Segs, Disp and DM tabs' edits, the seven-segment and alphanumeric pictures and the reel bands were saved and reloaded; screenshots in $artefacts"
