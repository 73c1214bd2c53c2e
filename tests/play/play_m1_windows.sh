#!/usr/bin/env bash
# Opens the M1 or System 85 demo machine's windows as a user would, under a
# virtual display: the machine started from its library row, then Options >
# Current Tech (the configuration window), Layout > Small IO Viewer (the
# switch window) and Debug > System Board 1 (the hardware window with the
# debugger). Each window must change what the program draws; a screenshot
# of each is kept in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
package="$4"  # the layout package played
machine="$5"  # for messages
name="play-$machine-windows"

source "$(dirname "$0")/play_common.sh"

# The title bars of the three windows where each first opens (the menus
# and items are play_common.sh's).
hw_title=(30 32 300 46)
io_title=(250 62 500 76)
config_title=(470 92 700 106)

start
dump 1-intro
keep 1-intro
to_info 2 "$(library_row "$package")"
click_until 3-machine-running 200 80 mean 25 "${alpha[@]}"
sleep 2
dump 3-machine-shown
keep 3-machine-shown

open_window 4-configuration 3-machine-shown 20 "${options_menu[@]}" "${current_tech[@]}" "${config_title[@]}"
open_window 5-switches 3-machine-shown 20 "${layout_menu[@]}" "${small_io[@]}" "${io_title[@]}"
open_window 6-hardware 3-machine-shown 20 "${debug_menu[@]}" "${board1[@]}" "${hw_title[@]}"
stop
echo "$name: the $machine windows opened; screenshots in $artefacts"
