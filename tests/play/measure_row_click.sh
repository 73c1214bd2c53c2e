#!/usr/bin/env bash
# A measurement, not a test: a layout package whose preview pictures are
# 29-byte GIFs stating 65535 x 65535 pixels sits in a fresh library beside
# the demo. Its row is clicked and the frames the window shows after are
# timed as the display server sees them (frame_watch.py), then the program
# is sent SIGTERM and the time it takes to end is timed. Prints one line:
#   row click: first frame F ms, worst answer W ms (N nudges, A answered,
#   M frames; before the click I ms, ...), information screen shown|not shown, SIGTERM ended it in S ms
# Usage: [WARM=1] measure_row_click.sh ORVEX ARTEFACTS BUILD [PACKAGE]
# PACKAGE, the library's file whose row is clicked, is the hostile one when
# not given ("Orvex Demo.oxd" gives the same figures for a sound package).
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=row-click

source "$(dirname "$0")/play_common.sh"

layouts="$ORVEX_HOME/Libraries/Layouts"
"$build/tools/pack/orvex-pack" unpack "$layouts/Orvex Demo.oxd" "$work/hostile" > /dev/null
for picture in SideArt.png 0BackOff.png 0BackOn0.png; do
  python3 "$repo/scripts/hostile-files.py" --huge-gif "$work/hostile/$picture"
done
"$build/tools/pack/orvex-pack" pack "$work/hostile" "$layouts/Hostile Previews.oxd" > /dev/null
row=$(library_row "${4:-Hostile Previews.oxd}")

start
click_until rc-title 512 400 mean 150 "${title[@]}"
click_until rc-main-menu 512 600 mean 130 "${menu[@]}"
click_until rc-local-library 512 190 mean 62 "${library[@]}"
# WARM=1 first opens and leaves the other package's information screen, so
# that what the screen loads of the program's own the first time it shows
# is not counted against the package.
if [ -n "${WARM:-}" ]; then
  other=$((1 - row))
  click_until rc-warm-info 120 $((60 + 38 * other)) yellow 50 "${info[@]}"
  click_until rc-warm-library 62 693 mean 62 "${library[@]}"
fi
measure_window
y=$((60 + 38 * row))
figures="$(python3 "$here/frame_watch.py" "$wid" "$(wx 120)" "$(wy 120 "$y")" 3)"
dump rc-after
keep rc-after
shown="not shown"
[ "$(python3 "$here/region.py" yellow "$work/rc-after.xwd" "${info[@]}")" -gt 50 ] && shown=shown

kill -TERM "$pid"
asked=$(date +%s%N)
until=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.01; done
ended=$(date +%s%N)
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program within 20 s"
wait "$pid" 2>/dev/null || true
pid=""
took=$(((ended - asked) / 1000000))

eval "$(echo "$figures" | tr ' ' '\n' | sed 's/^/fw_/')"
echo "row click: first frame ${fw_first} ms, worst answer ${fw_worst} ms" \
  "(${fw_nudges} nudges, ${fw_answered} answered, ${fw_frames} frames;" \
  "before the click ${fw_idle_worst} ms, ${fw_idle_nudges} nudges, ${fw_idle_answered} answered;" \
  "after ${fw_then_worst} ms, ${fw_then_nudges} nudges, ${fw_then_answered} answered)," \
  "information screen ${shown}, SIGTERM ended it in ${took} ms"
