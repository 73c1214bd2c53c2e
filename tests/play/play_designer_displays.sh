#!/usr/bin/env bash
# The display tabs of "Layout Tools" on the demo layout, as its author would
# use them under a virtual display: the Segs tab moves seven-segment
# display 0, the Disp tab alphanumeric display 0 and the DM tab the dot
# matrix. Layout > Save Layout > Orvex saves; the saved Layout.gam holds
# the values, and the program started afresh has them back with the reel
# band pictures the package carried. Each step leaves a screenshot in the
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

start
to_demo designer-displays-1

open_edit_mode designer-displays-2-edit-mode designer-displays-1-machine-running

wclick "${tab_segs[@]}"
sleep 1
shot designer-displays-3-segs
retype "${segs_x[@]}" "$segs_value"
sleep 0.5
shot designer-displays-3-segs-edited
wclick "${tab_disp[@]}"
sleep 1
retype "${disp_x[@]}" "$disp_value"
sleep 0.5
shot designer-displays-4-disp-edited
wclick "${tab_dm[@]}"
sleep 1
retype "${dm_x[@]}" "$dm_value"
sleep 0.5
shot designer-displays-5-dm-edited
xdotool mousemove 0 0

# Layout > Save Layout > Orvex writes the working folder's Layout.gam and
# the library's package.
touch "$work/before-save"
gam=""
until=$((SECONDS + patience))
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
shot designer-displays-6-saved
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
has_values "$gam" || fail "the saved Layout.gam lacks the values: $(grep -E "^(Segs7X, 0|AlphaX, 0|DotMatX)," "$gam" | tr -d '\r')"
stop

# Started afresh, the library's package gives them back, and the reel
# bands it carried.
start
to_demo designer-displays-7-reloaded
gam="$(find "$ORVEX_HOME/Current" -iname Layout.gam | head -n 1)"
has_values "$gam" || fail "the reloaded layout lacks the edited values"
for band in "$bands"/*; do
  again="$(find "$(dirname "$gam")" -maxdepth 1 -iname "$(basename "$band")" | head -n 1)"
  [ -n "$again" ] && cmp -s "$band" "$again" || fail "reel band $(basename "$band") did not survive"
done
stop
echo "$name: the Segs, Disp and DM tabs' edits and the reel bands were saved and reloaded; screenshots in $artefacts"
