#!/usr/bin/env bash
# Plays the demo machine as a user would, under a virtual display: the
# launcher's "Apply and Launch", the intro, the title, the main menu, the
# local library, the demo layout's information screen and its profile 0; then
# the machine runs, a coin raises its credit and the start button spins its
# reels, and the credit lights the marquee's triac lamp. Each step waits for
# the window to show its effect and leaves a screenshot in the artefact
# folder; the program records what it plays, and in the first play the coin
# and the spin must be heard. The first play, in a window of the panel's size, ends with a tap
# of Space shorter than a frame, which must still spin, and the keys that
# open the board's windows; then the same play runs under a window manager,
# maximised and then in full screen, and in full screen without one, where
# the window must cover the screen.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi

screen_size="$(xdpyinfo 2>/dev/null | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\).*/\1/p' | head -n 1)"
[ -n "$screen_size" ] || screen_size=1280x1024
mkdir -p "$artefacts"
work="$(mktemp -d)"
pid=""
wm=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  cp "$work/orvex.log" "$artefacts/orvex.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ORVEX_HOME="$work/program"
# SDL's stand-in audio device plays at the pace of a real one; everything
# played is recorded.
export SDL_AUDIODRIVER=dummy ORVEX_AUDIO_CAPTURE="$work/audio.wav"
bash "$repo/scripts/install-packs.sh" "$build" > "$work/install.log"

fail() {
  echo "play: $*" >&2
  cat "$work/orvex.log" >&2 || true
  exit 1
}

# Window dumps: NAME.xwd in the work folder, NAME.png among the artefacts.
dump() { xwd -id "$wid" -silent > "$work/$1.xwd" || fail "the window is gone"; }
keep() { python3 "$here/../smoke/xwd_to_png.py" "$work/$1.xwd" "$artefacts/$1.png"; }
mean() { python3 "$here/region.py" mean "$work/$1.xwd" "${@:2}"; }
diff_of() { python3 "$here/region.py" diff "$work/$1.xwd" "$work/$2.xwd" "${@:3}"; }
audio() { python3 "$here/audio.py" "$1" "$work/audio.wav" "${@:2}"; }

# Each wait gives up after this many seconds: a sanitizer build on a busy
# machine takes its time to make the panel's textures.
patience=120

# Dumps the window as NAME until a rectangle differs from picture BEFORE by
# more than LIMIT (mean per channel).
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

# The program draws the 1024 x 768 panel scaled onto its window below the
# menu bar; the places and patches below are the panel's own.
export PLAY_BAR=19
win_w=1024
win_h=787
measure_window() {
  local geometry
  geometry="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')"
  win_w="${geometry%x*}"
  win_h="${geometry#*x}"
}
wx() { echo $(($1 * win_w / 1024)); }
wy() { echo $((PLAY_BAR + $2 * (win_h - PLAY_BAR) / 768)); }
at() { xdotool mousemove --window "$wid" "$(wx "$1")" "$(wy "$1" "$2")"; }

# The pointer rests before a press: the windows over the panel decide
# whether they take a press by where the pointer was on the frame before.
click() {
  at "$1" "$2"
  sleep 0.3
  xdotool click 1
  xdotool mousemove 0 0
}

# Starts the program and presses "Apply and Launch" until the main window
# opens, told by its size: WIDTHxHEIGHT, or any size when empty.
start() {
  local size="$1" until try=0
  "$orvex" > "$work/orvex.log" 2>&1 &
  pid=$!
  wid=""
  for _ in $(seq 1 100); do
    wid="$(xdotool search --onlyvisible --pid "$pid" --name '^Orvex - Version' 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "the launcher did not appear"
  # A click that comes before the launcher's first frames is lost, so it
  # is repeated while the launcher stays.
  opened() {
    [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex" ] || return 1
    [ -z "$size" ] || xdotool getwindowgeometry "$wid" 2>/dev/null | grep -q "Geometry: $size"
  }
  until=$((SECONDS + patience))
  sleep 0.5
  while [ "$SECONDS" -lt "$until" ] && ! opened; do
    [ $((try++ % 8)) -eq 0 ] && xdotool mousemove --window "$wid" 78 152 click 1
    sleep 0.5
  done
  opened || fail "the main window did not open ($size)"
  sleep 1
}

stop() {
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# Each screen is told by a patch that only it draws bright: the title's start
# button, the main menu's rule, the library's caption, the information
# screen's profile rows and the demo's third reel.
title=(340 585 685 620)
menu=(0 126 1024 129)
library=(845 75 1005 135)
info=(470 518 1000 528)
game=(620 200 790 265)
alpha=(220 90 805 155)
credit=(300 512 420 568)
# The credit's units digit: after a winning spin the credit lamp is lit
# already, and only the digit shows the next coin (a few of its segments, so
# a smaller change than the lamp's).
units=(515 512 578 605)
marquee=(250 30 770 80)
# The reels, and the credit digits a spin takes a credit from: on a busy
# machine a dump may miss the spin and find the reels back where they stood.
reels=(230 190 410 455 420 190 600 455 612 190 795 455 445 505 580 610)

# Dumps the window as NAME until MEASURE (mean or yellow) of the patch
# exceeds LIMIT; clicks X Y again every few seconds meanwhile, as a user
# whose click was lost would.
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

# From the intro to the running demo, a coin and a spin, in the window's
# present size; screenshots are named after the play. With "listen" the
# recording must hold the coin and the spin.
play() {
  local p="$1" until
  measure_window
  echo "play: $p in a window of ${win_w}x${win_h}"
  dump "$p-1-intro"
  keep "$p-1-intro"
  click_until "$p-2-title" 512 400 mean 150 "${title[@]}"
  # "Click Here To Start", the local library, the demo's row, its profile.
  click_until "$p-3-main-menu" 512 600 mean 130 "${menu[@]}"
  click_until "$p-4-local-library" 512 190 mean 62 "${library[@]}"
  click_until "$p-5-layout-info" 120 60 yellow 50 "${info[@]}"
  click_until "$p-6-machine-running" 200 80 mean 150 "${game[@]}"

  # The machine's alphanumeric display lights once its program has started.
  until=$((SECONDS + patience))
  while [ "$SECONDS" -lt "$until" ]; do
    dump "$p-6-machine-running"
    [ "$(mean "$p-6-machine-running" "${alpha[@]}")" -gt 40 ] && break
    sleep 0.5
  done
  keep "$p-6-machine-running"
  [ "$(mean "$p-6-machine-running" "${alpha[@]}")" -gt 40 ] || fail "$p: the machine's display stayed dark"

  # "10p IN" gives a credit, which the program shows by lighting CREDIT.
  local rate coin_at spin_at
  rate="$(audio rate)"
  coin_at="$(audio frames)"
  click 760 665
  wait_change "$p-7-coin-inserted" "$p-6-machine-running" 20 "${credit[@]}"
  # With credit the game drives triac 0, whose cabinet lamp lights the marquee.
  wait_change "$p-7-marquee-lit" "$p-6-machine-running" 20 "${marquee[@]}"

  # START held as a finger would: the program sees the press and spins. Each
  # reel's window is compared on its own: a spin may stop two of them where
  # they stood.
  spin_at="$(audio frames)"
  at 512 665
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  xdotool mousemove 0 0
  wait_change "$p-8-reels-spun" "$p-7-coin-inserted" 10 "${reels[@]}"
  [ "${2:-}" = listen ] && heard "$p" "$rate" "$coin_at" "$spin_at"
  return 0
}

# The coin and the spin are heard: the idle machine before the coin is
# quiet, the coin's stretch (from the click to START) is loud, and so is what
# follows START. The recording follows the window's clock while a busy
# machine may run the game slower, so the spin's sound is awaited.
heard() {
  local p="$1" rate="$2" coin_at="$3" spin_at="$4" until quiet coin spin=0 level at now
  quiet="$(audio level $((coin_at - rate / 2)) "$coin_at")"
  coin="$(audio level "$coin_at" "$spin_at")"
  until=$((SECONDS + patience))
  at="$spin_at"
  while [ "$SECONDS" -lt "$until" ] && [ "$spin" -le 1000 ]; do
    sleep 1
    now="$(audio frames)"
    [ "$now" -gt "$at" ] || continue
    level="$(audio level "$at" "$now")"
    [ "$level" -gt "$spin" ] && spin="$level"
    at="$now"
  done
  cp "$work/audio.wav" "$artefacts/$p-audio.wav"
  echo "play: $p: sound levels: idle $quiet, coin $coin, spin $spin"
  [ "$quiet" -lt 300 ] || fail "$p: the idle machine was not quiet ($quiet)"
  [ "$coin" -gt 1000 ] || fail "$p: the coin was not heard ($coin)"
  [ "$spin" -gt 1000 ] || fail "$p: the spin was not heard ($spin)"
}

start 1024x787
play window listen

# A tap of Space, down and up in one go, shorter than a frame, still spins
# once the reels are at rest and a coin is in.
until=$((SECONDS + patience))
dump window-9-reels-at-rest
while [ "$SECONDS" -lt "$until" ]; do
  sleep 1
  dump window-9-reels-settling
  [ "$(diff_of window-9-reels-settling window-9-reels-at-rest "${reels[@]}")" -lt 2 ] && break
  cp "$work/window-9-reels-settling.xwd" "$work/window-9-reels-at-rest.xwd"
done
click 760 665
wait_change window-9-coin-again window-9-reels-at-rest 5 "${units[@]}"
sleep 1
dump window-9-coin-again
# The keyboard follows the pointer without a window manager.
at 512 400
sleep 0.3
xdotool key --window "$wid" --delay 0 space
wait_change window-9-space-tapped window-9-coin-again 10 "${reels[@]}"

# Ctrl+I and Ctrl+C open the board's switch and configuration windows over
# the panel.
xdotool key --window "$wid" ctrl+i
wait_change window-10-switch-window window-9-space-tapped 3 0 0 1024 768
# The switch window has the keyboard now; a click on the panel beside the
# windows gives it back.
click 990 400
xdotool key --window "$wid" ctrl+c
wait_change window-11-config-window window-10-switch-window 3 0 20 1024 768
stop

# Under a window manager: maximised, then in full screen. The manager starts
# once the main window is open and takes it over.
start 1024x787
openbox --sm-disable > "$work/openbox.log" 2>&1 &
wm=$!
sleep 2
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
sleep 1
measure_window
[ "$win_w" -gt 1100 ] || fail "the window was not maximised (${win_w}x${win_h})"
play maximised
stop

settings="$XDG_CONFIG_HOME/orvex/settings.ini"
sed -i 's/^FullScreen=0/FullScreen=1/' "$settings"
grep -q '^FullScreen=1' "$settings" || fail "no full-screen setting to change"
start "$screen_size"
play full-screen-wm
stop
kill "$wm"
wait "$wm" 2>/dev/null || true
wm=""

# Without a window manager full screen must still cover the screen.
start "$screen_size"
play full-screen-bare
stop
echo "play: window, maximised and full-screen plays passed; screenshots in $artefacts"
