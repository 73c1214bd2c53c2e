#!/usr/bin/env bash
# Plays one of the lamp-chase demo machines (M1, System 85) as a user would,
# under a virtual display: the launcher's "Apply and Launch", the intro, the
# title, the main menu, the local library's row given (these machines sort
# after "Orvex Demo" and "Orvex MPU3 Demo"), its information screen and
# profile 0; then the machine runs and writes its display, a coin lights
# CREDIT and START plays. Each step waits for the window to show its effect
# and leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
row="$4"    # the library row, from 0
name="$5"   # the machine, for messages
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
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
  echo "play-$name: $*" >&2
  cat "$work/orvex.log" >&2 || true
  exit 1
}

dump() { xwd -id "$wid" -silent > "$work/$1.xwd" || fail "the window is gone"; }
keep() { python3 "$here/../smoke/xwd_to_png.py" "$work/$1.xwd" "$artefacts/$1.png"; }
mean() { python3 "$here/region.py" mean "$work/$1.xwd" "${@:2}"; }
diff_of() { python3 "$here/region.py" diff "$work/$1.xwd" "$work/$2.xwd" "${@:3}"; }

patience=120

wait_change() {
  local name="$1" before="$2" limit="$3" until=$((SECONDS + patience))
  shift 3
  while [ "$SECONDS" -lt "$until" ]; do
    dump "$name"
    [ "$(diff_of "$name" "$before" "$@")" -gt "$limit" ] && { keep "$name"; return 0; }
    sleep 0.5
  done
  keep "$name"
  fail "$name: nothing changed in $*"
}

# The 1024 x 768 panel is drawn below the menu bar of a window of its size.
export PLAY_BAR=19
win_w=1024
win_h=787
wx() { echo $(($1 * win_w / 1024)); }
wy() { echo $((PLAY_BAR + $2 * (win_h - PLAY_BAR) / 768)); }
at() { xdotool mousemove --window "$wid" "$(wx "$1")" "$(wy "$1" "$2")"; }
click() {
  at "$1" "$2"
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
library=(845 75 1005 135)
info=(470 518 1000 528)
alpha=(220 90 805 155)
credit=(300 512 420 568)

dump 1-intro
keep 1-intro
click_until 2-title 512 400 mean 150 "${title[@]}"
click_until 3-main-menu 512 600 mean 130 "${menu[@]}"
click_until 4-local-library 512 190 mean 62 "${library[@]}"
# The library's rows are 38 pixels apart from the first at 60.
click_until 5-layout-info 120 $((60 + 38 * row)) yellow 50 "${info[@]}"
click_until 6-machine-running 200 80 mean 25 "${alpha[@]}"

# "10p IN" gives a credit, which the program shows by lighting CREDIT.
click 760 665
wait_change 7-coin-inserted 6-machine-running 20 "${credit[@]}"

# START held as a finger would: the program takes the credit, runs the
# chase, and its display leaves "PRESS START" for "GOOD LUCK".
at 512 665
xdotool mousedown 1
sleep 0.5
xdotool mouseup 1
xdotool mousemove 0 0
wait_change 8-game-played 7-coin-inserted 10 "${alpha[@]}"
echo "play-$name: the $name demo took a coin and played; screenshots in $artefacts"
