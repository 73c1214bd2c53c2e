#!/usr/bin/env bash
# Plays the Castle demo machine as a user would, under a virtual display: the
# launcher's "Apply and Launch", the intro, the title, the main menu, the
# local library's Castle row, its information screen and profile 0; then the
# machine's panel is drawn and its program runs, which the speed meter
# (Ctrl+F) shows: its frame count and speed move while the HD6303Y works.
# Each step waits for the window to show its effect and leaves a screenshot
# in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-castle

source "$(dirname "$0")/play_common.sh"

caption=(300 20 724 60)
meter=(0 0 400 40)

start
dump 1-intro
keep 1-intro
to_info 2 "$(library_row "Orvex Rev 1E Castle Demo.oxd")"
click_until 3-machine-shown 200 80 mean 60 "${caption[@]}"

# The speed meter's line: its frames per emulated second and speed are the
# board loop's own figures, which move only while the machine runs.
sleep 1
xdotool key --window "$wid" ctrl+f
wait_change 4-speed-meter 3-machine-shown 3 "${meter[@]}"
sleep 3
wait_change 5-machine-running 4-speed-meter 1 "${meter[@]}"
echo "$name: the Castle demo ran; screenshots in $artefacts"
