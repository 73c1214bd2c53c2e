#!/usr/bin/env bash
# A layout whose pictures take nearly all the memory a layout may use: while
# they load the window goes on, showing the loading picture with how many of
# them are made and opening its menus, and SIGTERM then ends the program
# within seconds, not after the load. The pictures are made here and never
# kept: the demo layout with 496 MiB of pictures decoded (the budget is
# 512 MiB) in a package of some 150 KB.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=pictures

source "$(dirname "$0")/play_common.sh"

layouts="$ORVEX_HOME/Libraries/Layouts"
"$build/tools/pack/orvex-pack" unpack "$layouts/Orvex Demo.oxd" "$work/big" > /dev/null
python3 "$repo/scripts/hostile-files.py" --under-budget-pictures "$work/big"
"$build/tools/pack/orvex-pack" pack "$work/big" "$work/Big.oxd" > /dev/null
mv "$work/Big.oxd" "$layouts/Orvex Demo.oxd"

# The progress bar at the window's foot, in window pixels, and the patch
# the Layout menu opens over (play_common.sh).
bar=(352 740 672 780)
bar_shows() {
  [ "$(PLAY_WINDOW_PIXELS=1 python3 "$here/region.py" diff "$work/$1.xwd" "$work/p-layout-info.xwd" "${bar[@]}")" -gt 10 ]
}

start
to_info p "$(library_row "Orvex Demo.oxd")"
click 200 80
until=$(step_until)
while [ "$SECONDS" -lt "$until" ]; do
  dump p-loading
  bar_shows p-loading && break
  sleep 0.5
done
keep p-loading
bar_shows p-loading || fail "no progress showed while the pictures loaded"

# The menus answer while the pictures load. A click the busy program lost
# is given again while the menu does not show, at most every few seconds.
until=$(step_until)
click_at=0
while [ "$SECONDS" -lt "$until" ]; do
  if [ "$SECONDS" -ge "$click_at" ]; then
    wclick "${layout_menu[@]}"
    xdotool mousemove 0 0
    click_at=$((SECONDS + 8))
  fi
  sleep 0.5
  dump p-loading-menu
  [ "$(diff_of p-loading-menu p-loading "${layout_menu_patch[@]}")" -gt 10 ] && break
done
keep p-loading-menu
[ "$(diff_of p-loading-menu p-loading "${layout_menu_patch[@]}")" -gt 10 ] ||
  fail "the Layout menu did not open while the pictures loaded"
bar_shows p-loading-menu || fail "the pictures had loaded before the menu was tried"

# SIGTERM ends the program between two pictures.
kill -TERM "$pid"
asked=$SECONDS
until=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program within 20 s of the load"
wait "$pid" 2>/dev/null || true
pid=""
echo "pictures: SIGTERM during the load ended the program in $((SECONDS - asked)) s"
