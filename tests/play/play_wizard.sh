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
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi

mkdir -p "$artefacts"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  cp "$work/orvex.log" "$artefacts/orvex.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ORVEX_HOME="$work/program"
bash "$repo/scripts/install-packs.sh" "$build" > "$work/install.log"

fail() {
  echo "play-wizard: $*" >&2
  cat "$work/orvex.log" >&2 || true
  exit 1
}

# What the user brings: the machine's program ROM and two pictures.
input="$work/input"
mkdir -p "$input"
cp "$build/tests/roms/mpu4/mpu4_demo.bin" "$input/game.p1"
python3 "$here/make_png.py" "$input/off.png" 800 600 40 40 90 100 100 700 500 20 20 40
python3 "$here/make_png.py" "$input/on.png" 800 600 40 40 90 100 100 700 500 20 20 40 \
  300 520 500 580 255 220 40

dump() { xwd -id "$wid" -silent > "$work/$1.xwd" || fail "the window is gone"; }
keep() { python3 "$here/../smoke/xwd_to_png.py" "$work/$1.xwd" "$artefacts/$1.png"; }
shot() { dump "$1"; keep "$1"; }
mean() { python3 "$here/region.py" mean "$work/$1.xwd" "${@:2}"; }

patience=120

export PLAY_BAR=19
win_w=1024
win_h=787
wx() { echo $(($1 * win_w / 1024)); }
wy() { echo $((PLAY_BAR + $2 * (win_h - PLAY_BAR) / 768)); }
at() { xdotool mousemove --window "$wid" "$(wx "$1")" "$(wy "$1" "$2")"; }
click() {
  at "$1" "$2"
  sleep 0.3
  xdotool click 1
  xdotool mousemove 0 0
}
click_until() {
  local name="$1" x="$2" y="$3" measure="$4" limit="$5" until=$((SECONDS + patience)) try=0
  shift 5
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && click "$x" "$y"
    sleep 0.5
    dump "$name"
    [ "$(python3 "$here/region.py" "$measure" "$work/$name.xwd" "$@")" -gt "$limit" ] &&
      { keep "$name"; return 0; }
  done
  keep "$name"
  fail "$name did not show"
}

# The wizard window lies at (40, 60) of the program's window; its controls
# are given in the wizard window's own pixels.
wiz_x=40
wiz_y=60
wclick() {
  xdotool mousemove --window "$wid" $((wiz_x + $1)) $((wiz_y + $2))
  sleep 0.3
  xdotool click 1
  sleep 0.3
}
# A text box: click into it, clear it, type.
wtype() {
  wclick "$1" "$2"
  xdotool key --window "$wid" ctrl+a BackSpace
  xdotool type --window "$wid" --delay 20 "$3"
  sleep 0.2
}
row() { echo $((76 + 30 * $1 + 10)); }
ok() { wclick 580 453; sleep 0.5; }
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
  wclick 280 "$(row "$1")"
  sleep 0.4
  wclick 280 $(($(row "$1") + 24))
}

"$orvex" > "$work/orvex.log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 100); do
  wid="$(xdotool search --onlyvisible --pid "$pid" --name '^Orvex - Version' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "the launcher did not appear"
opened() {
  [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex" ] &&
    xdotool getwindowgeometry "$wid" 2>/dev/null | grep -q "Geometry: 1024x787"
}
until=$((SECONDS + patience))
try=0
sleep 0.5
while [ "$SECONDS" -lt "$until" ] && ! opened; do
  [ $((try++ % 8)) -eq 0 ] && xdotool mousemove --window "$wid" 78 152 click 1
  sleep 0.5
done
opened || fail "the main window did not open"
sleep 1

title=(340 585 685 620)
menu=(0 126 1024 129)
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

wclick 142 $(($(row 0) + 5))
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
wclick 520 "$(row 0)"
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
wclick 22 "$(row 3)"
shot 12-step9
ok
wclick 540 "$(row 0)"
choose_file 13-off-dialog "$input/off.png"
wclick 540 "$(row 1)"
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
until=$((SECONDS + patience))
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
