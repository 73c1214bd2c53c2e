#!/usr/bin/env bash
# Plays one of the demo machines that chase their lamps (MPU3, M1, System
# 85, System 83) as a user would, under a virtual display: the launcher's
# "Apply and Launch", the intro, the title, the main menu, the local
# library's row given, its information screen and profile 0; then the
# machine runs and writes its display, a coin lights CREDIT and START plays,
# heard through the board's own sound chip; on the System 83 its
# configuration and switch windows open. Each step
# waits for the window to show its effect and leaves a screenshot in the
# artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
package="$4"  # the layout package played
machine="$5"  # for messages
name="play-$machine"

source "$(dirname "$0")/play_common.sh"

# SDL's stand-in audio device plays at the pace of a real one; everything
# played is recorded.
export ORVEX_AUDIO_CAPTURE="$work/audio.wav"
audio() { python3 "$here/audio.py" "$1" "$work/audio.wav" "${@:2}"; }

credit=(300 512 420 568)

start
dump 1-intro
keep 1-intro
to_info 2 "$(library_row "$package")"
click_until 3-machine-running 200 80 mean 25 "${alpha[@]}"

# "10p IN" gives a credit, which the program shows by lighting CREDIT.
click 760 665
wait_change 4-coin-inserted 3-machine-running 20 "${credit[@]}"

# START held as a finger would: the program takes the credit, plays, and
# its display leaves "PRESS START" for the play's messages.
start_at="$(audio frames)"
at 512 665
xdotool mousedown 1
sleep 0.5
xdotool mouseup 1
xdotool mousemove 0 0
wait_change 5-game-played 4-coin-inserted 10 "${alpha[@]}"

# The game sounds its board's own chip. The recording follows the window's
# clock while a busy machine may run the game slower, so the sound is awaited.
heard=0
at="$start_at"
until=$(step_until)
while [ "$SECONDS" -lt "$until" ] && [ "$heard" -le 1000 ]; do
  sleep 1
  now="$(audio frames)"
  [ "$now" -gt "$at" ] || continue
  level="$(audio level "$at" "$now")"
  [ "$level" -gt "$heard" ] && heard="$level"
  at="$now"
done
cp "$work/audio.wav" "$artefacts/audio.wav"
echo "$name: START's sound level $heard"
[ "$heard" -gt 1000 ] || fail "START was not heard ($heard)"

# The System 83's own windows over the panel: Ctrl+C its configuration
# window, Ctrl+I its switch window.
if [ "$machine" = sys83 ]; then
  ctrl_key() {
    xdotool keydown ctrl
    sleep 0.1
    hold_key "$1"
    xdotool keyup ctrl
  }
  ctrl_key c
  wait_change 6-config-window 5-game-played 5 0 0 1024 768
  # The panel takes the keys again once it is clicked where nothing lies:
  # left of the window, which opens on the right half.
  click 120 470
  sleep 0.5
  ctrl_key i
  wait_change 7-switch-window 6-config-window 5 0 0 1024 768
fi
echo "$name: the $machine demo took a coin and played it aloud; screenshots and the recording in $artefacts"
