#!/usr/bin/env bash
# Edits the demo layout as its author would, under a virtual display:
# Layout > Edit Mode, a click on the lit CREDIT lamp selects it, the lamp tab of
# "Layout Tools" moves it and changes its colour, Layout > Save Layout >
# Orvex saves the layout; the saved Layout.gam holds the new values, and
# the program started afresh shows the lamp where it was moved. Each step
# leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-designer

source "$(dirname "$0")/play_common.sh"

# The Layout menu's items and the Save Layout sub-menu, in window pixels.
save_layout=(180 50)
save_orvex=(300 50)
# The CREDIT lamp (lamp 3), lit once a coin is in: 128 x 64 at (296, 508)
# on the panel; it moves to X = 40, and its colour becomes 100, 255, 100.
lamp=3
credit_lamp=(360 540)
lamp_old=(296 508 424 572)
lamp_new=(40 508 168 572)
moved_x=40
colour=(100 255 100)
coin=(760 665)

# The boxes of the lamp tab, in window pixels.
box_x=(727 401)
box_r=(725 632)
box_g=(787 632)
box_b=(850 632)
# The frame edit mode draws round the lamp turns from red to white when
# the lamp is selected.
lamp_frame=(290 504 430 512)

start
to_demo designer-1
click "${coin[@]}"
wait_change designer-1-coin-inserted designer-1-machine-running 20 "${lamp_old[@]}"

# Layout > Edit Mode opens "Layout Tools"; a click on the lamp selects it.
open_edit_mode designer-3-edit-mode designer-1-machine-running
click_change designer-4-lamp-selected "${credit_lamp[@]}" designer-3-edit-mode 5 "${lamp_frame[@]}"

# Types into boxes of the lamp tab (X Y TEXT, ...), each until it reads its
# text back, then waits until the rectangle RECT of the dump NAME differs
# from picture BEFORE; the edits are typed again now and then. A change in
# the rectangle alone would not tell that every box took its value.
edit_until() {
  local name="$1" before="$2" rect=("$3" "$4" "$5" "$6") until=$(step_until) try=0 i
  shift 6
  local edits=("$@")
  while [ "$SECONDS" -lt "$until" ]; do
    if [ $((try++ % 20)) -eq 0 ]; then
      for ((i = 0; i < ${#edits[@]}; i += 3)); do
        set_box "${edits[i]}" "${edits[i + 1]}" "${edits[i + 2]}"
      done
      xdotool mousemove 0 0
    fi
    sleep 0.5
    dump "$name"
    [ "$(diff_of "$name" "$before" "${rect[@]}")" -gt 10 ] && { keep "$name"; return 0; }
  done
  keep "$name"
  fail "$name: the edit did not show in ${rect[*]}"
}

# The lamp tab: R G B colour the lamp, X moves it.
edit_until designer-5-lamp-coloured designer-4-lamp-selected "${lamp_old[@]}" \
  "${box_r[@]}" "${colour[0]}" "${box_g[@]}" "${colour[1]}" "${box_b[@]}" "${colour[2]}"
edit_until designer-5-lamp-edited designer-4-lamp-selected "${lamp_new[@]}" "${box_x[@]}" "$moved_x"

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
    [ "$try" -eq 1 ] && { dump designer-6-save-menu; keep designer-6-save-menu; }
    wclick "${save_orvex[@]}"
    xdotool mousemove 0 0
  fi
  sleep 0.5
  gam="$(find "$ORVEX_HOME/Current" -iname Layout.gam -newer "$work/before-save" | head -n 1)"
done
[ -n "$gam" ] || fail "Layout > Save Layout > Orvex wrote no Layout.gam"
dump designer-7-saved
keep designer-7-saved
cp "$gam" "$artefacts/Layout.gam"

# The saved file holds the lamp's new place and colour.
has_values() {
  local file="$1" c=0
  grep -q "^LampX, $lamp, $moved_x"$'\r'"\?\$" "$file" || return 1
  for key in LampColR LampColG LampColb; do
    grep -q "^$key, $lamp, ${colour[$c]}"$'\r'"\?\$" "$file" || return 1
    c=$((c + 1))
  done
}
has_values "$gam" || fail "the saved Layout.gam lacks the lamp's new values: $(grep -E "^Lamp(X|Col.), $lamp," "$gam" | tr -d '\r')"
stop

# Started afresh, the library's package gives the edited lamp.
start
to_demo designer-8-reloaded
click "${coin[@]}"
# The lamp lights at its new place and, where it stood before, the
# background shows through; a passing frame that differs everywhere (a box
# greying the window, a window not yet drawn) is waited out.
until=$(step_until)
while :; do
  dump designer-8-reloaded-coin
  moved="$(diff_of designer-8-reloaded-coin designer-8-reloaded-machine-running "${lamp_new[@]}")"
  left="$(diff_of designer-8-reloaded-coin designer-1-machine-running "${lamp_old[@]}")"
  [ "$moved" -gt 20 ] && [ "$left" -lt 10 ] && break
  if [ "$SECONDS" -ge "$until" ]; then
    keep designer-8-reloaded-coin
    fail "the reloaded panel does not show the lamp moved (its new place differs by $moved, its old place by $left)"
  fi
  sleep 0.5
done
keep designer-8-reloaded-coin
gam="$(find "$ORVEX_HOME/Current" -iname Layout.gam | head -n 1)"
has_values "$gam" || fail "the reloaded layout lacks the lamp's new values"
stop
echo "$name: the lamp moved and recoloured in the lamp tab was saved and reloaded; screenshots in $artefacts"
