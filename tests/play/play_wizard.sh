#!/usr/bin/env bash
# Makes a new layout through the wizard as a user would, under a virtual
# display: from the front end's "Create A New Layout" through the wizard's
# pages (author and file name, the machine's details, our MPU4 test program
# as its program ROM, the sizes, and an off and an on picture made here),
# then the build, which saves the layout and starts the new machine. Each
# page leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-wizard

source "$(dirname "$0")/play_common.sh"

# What the user brings: the machine's program ROM and two pictures.
input="$work/input"
mkdir -p "$input"
cp "$build/tests/roms/mpu4/mpu4_demo.bin" "$input/game.p1"
python3 "$here/make_png.py" "$input/off.png" 800 600 40 40 90 100 100 700 500 20 20 40
python3 "$here/make_png.py" "$input/on.png" 800 600 40 40 90 100 100 700 500 20 20 40 \
  300 520 500 580 255 220 40

# The wizard window lies at (40, 60) of the program's window; its controls
# are given in the wizard window's own pixels.
wiz_x=40
wiz_y=60
wizclick() {
  wclick $((wiz_x + $1)) $((wiz_y + $2))
  sleep 0.1
}
# A text box: click into it, clear it, type.
wtype() {
  wizclick "$1" "$2"
  xdotool key --window "$wid" ctrl+a BackSpace
  xdotool type --window "$wid" --delay 20 "$3"
  sleep 0.2
}
row() { echo $((76 + 30 * $1 + 10)); }
ok() { wizclick 580 453; sleep 0.5; }
# The file dialog lies in the middle of the window; its name box takes a
# full path.
choose_file() {
  sleep 0.8
  shot "$1"
  xdotool mousemove --window "$wid" 402 509
  sleep 0.3
  xdotool click 1
  sleep 0.3
  xdotool key --window "$wid" ctrl+a BackSpace
  xdotool type --window "$wid" --delay 10 "$2"
  sleep 0.3
  xdotool mousemove --window "$wid" 300 555
  sleep 0.3
  xdotool click 1
  sleep 0.8
}
# A list: open it and pick its first item.
pick_first() {
  wizclick 280 "$(row "$1")"
  sleep 0.4
  wizclick 280 $(($(row "$1") + 24))
}

start

# The wizard window's title bar, in panel pixels.
wizard=(60 45 600 55)

dump 1-intro
keep 1-intro
click_until 2-title 512 400 mean 150 "${title[@]}"
click_until 3-main-menu 512 600 mean 130 "${menu[@]}"
# The main menu's third entry, "Create A New Layout".
click 512 356
sleep 2
shot 4-wizard-start

wizclick 142 $(($(row 0) + 5))
shot 5-step1
wtype 280 "$(row 0)" "Tester"
wtype 280 "$(row 1)" "Wizard Machine"
shot 5-step1-filled
ok
wtype 280 "$(row 0)" "Wizard Machine"
pick_first 1
pick_first 2
pick_first 3
shot 6-step2
ok
shot 7-step3
ok
wizclick 520 "$(row 0)"
choose_file 8-rom-dialog "$input/game.p1"
shot 8-step4
ok
shot 9-step5
ok
wtype 210 "$(row 0)" "768"
wtype 310 "$(row 0)" "1024"
wtype 210 "$(row 1)" "600"
wtype 310 "$(row 1)" "800"
shot 10-step7
ok
shot 11-step8
ok
# "Custom Backgrounds" leads to step 13.
wizclick 22 "$(row 3)"
shot 12-step9
ok
wizclick 540 "$(row 0)"
choose_file 13-off-dialog "$input/off.png"
wizclick 540 "$(row 1)"
choose_file 13-on-dialog "$input/on.png"
shot 13-step13
ok
shot 14-step14
ok

running() {
  [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex - Wizard Machine" ] &&
    [ -f "$ORVEX_HOME/Libraries/Layouts/Wizard Machine.oxd" ]
}
# The build saves and loads a whole package: under a sanitizer that takes
# several times as long as the other steps.
until=$((SECONDS + 3 * patience))
while [ "$SECONDS" -lt "$until" ] && ! running; do sleep 0.5; done
running || { shot 15-machine-running; fail "the new machine did not start"; }
# The build lays the lamps out right of the 800-pixel machine area; our
# program lights some of them.
lamps=(802 0 1024 210)
until=$(step_until)
while [ "$SECONDS" -lt "$until" ]; do
  dump 15-machine-running
  [ "$(python3 "$here/region.py" yellow "$work/15-machine-running.xwd" "${lamps[@]}")" -gt 30 ] &&
    break
  sleep 0.5
done
keep 15-machine-running
[ "$(python3 "$here/region.py" yellow "$work/15-machine-running.xwd" "${lamps[@]}")" -gt 30 ] ||
  fail "the new machine lit none of its lamps"
echo "play-wizard: the wizard made and started a new machine; screenshots in $artefacts"
