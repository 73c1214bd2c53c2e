#!/usr/bin/env bash
# A layout package whose preview pictures and intro art each state
# 65535 x 65535 pixels in a few dozen bytes (a GIF under a PNG's name: the
# format is found by content). Its row in the library opens the information
# screen at once, with the program's memory staying small; playing it shows
# the loading picture and the machine, and SIGTERM ends the program within
# 3 s. Prints one line: the seconds to the information screen, the peak
# memory and the seconds SIGTERM took (a busy machine's screenshots are
# slow: the seconds to the screen are an upper bound).
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=huge-pictures

source "$(dirname "$0")/play_common.sh"

layouts="$ORVEX_HOME/Libraries/Layouts"
"$build/tools/pack/orvex-pack" unpack "$layouts/Orvex Demo.oxd" "$work/huge" > /dev/null
python3 - "$work/huge" <<'PY'
import struct, sys
side = 65535
gif = (b"GIF89a" + struct.pack("<HH", side, side) + b"\0\0\0" + b"," +
       struct.pack("<HHHH", 0, 0, side, side) + b"\0\2\2\x4c\1\0;")
for name in ("SideArt.png", "0BackOff.png", "0BackOn0.png", "IntroArt.png"):
    open(sys.argv[1] + "/" + name, "wb").write(gif)
PY
"$build/tools/pack/orvex-pack" pack "$work/huge" "$work/Huge.oxd" > /dev/null
mv "$work/Huge.oxd" "$layouts/Orvex Demo.oxd"

peak() { awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status"; }

start
click_until p-title 512 400 mean 150 "${title[@]}"
click_until p-main-menu 512 600 mean 130 "${menu[@]}"
click_until p-local-library 512 190 mean 62 "${library[@]}"
# The row's click to the information screen with its previews tried.
begun=$SECONDS
click_until p-layout-info 120 $((60 + 38 * $(library_row "Orvex Demo.oxd"))) yellow 50 "${info[@]}"
info_seconds=$((SECONDS - begun))
[ "$(peak)" -lt 1024 ] || fail "the previews took $(peak) MiB"

# Play: the intro art is refused by its header, the machine runs.
click_until p-machine-running 200 80 mean 150 "${game[@]}"
[ "$(peak)" -lt 1024 ] || fail "the intro art took $(peak) MiB"
grep -q "larger than 8192" "$work/orvex.log" ||
  echo "$name: (the refusals went to the Errors window only)"
mib=$(peak)

kill -TERM "$pid"
asked=$SECONDS
until=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program within 20 s"
wait "$pid" 2>/dev/null || true
pid=""
took=$((SECONDS - asked))
[ "$took" -le 3 ] || fail "SIGTERM took $took s"
echo "huge pictures: information screen in ${info_seconds} s, peak ${mib} MiB, SIGTERM ended the program in ${took} s"
