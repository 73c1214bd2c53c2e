#!/usr/bin/env bash
# Opens the Scorpion 2 demo machine's windows as a user would, under a
# virtual display: the machine started from its library row, then Options >
# Current Tech (the configuration window), Layout > Small IO Viewer (the
# switch window with its grid of strobes) and Debug > System Board 1 (the
# hardware window with the debugger); on the switch window "Enable" is
# ticked and "£1" pressed. Each window must change what the program draws;
# a screenshot of each is kept in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-scorp2-windows

source "$(dirname "$0")/play_common.sh"

# The machine's caption, and where each of the three windows first opens
# and no other covers it (panel pixels; the menus and items are
# play_common.sh's).
caption=(300 20 724 60)
hw_place=(10 10 500 380)
io_place=(10 410 1010 750)
config_place=(540 10 1010 380)

start
to_info scorp2w "$(library_row "Orvex Scorpion 2 Demo.oxd")"
click_until scorp2w-1-machine-shown 200 80 mean 60 "${caption[@]}"
sleep 2
dump scorp2w-1-machine-shown
keep scorp2w-1-machine-shown

open_window scorp2w-2-configuration scorp2w-1-machine-shown 12 "${options_menu[@]}" "${current_tech[@]}" "${config_place[@]}"
open_window scorp2w-3-switches scorp2w-1-machine-shown 12 "${layout_menu[@]}" "${small_io[@]}" "${io_place[@]}"
open_window scorp2w-4-hardware scorp2w-1-machine-shown 12 "${debug_menu[@]}" "${board1[@]}" "${hw_place[@]}"
# System Board 1 opens the debugger over it: its title bar brings the
# hardware window to the front.
wclick 200 33
xdotool mousemove 0 0
sleep 1
dump scorp2w-5-hardware-front
keep scorp2w-5-hardware-front
# "Disable Debug" starts ticked; cleared, the running board's refresh fills
# the boxes (the total cycle count among them).
wclick 316 86
xdotool mousemove 0 0
wait_change scorp2w-6-hardware-values scorp2w-5-hardware-front 5 100 204 250 218
stop
echo "$name: the Scorpion 2 windows opened; screenshots in $artefacts"
