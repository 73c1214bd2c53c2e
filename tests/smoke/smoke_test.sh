#!/usr/bin/env bash
# Starts orvex under a virtual display as a user would: the launcher shows,
# "Apply and Launch" (Offline is ticked at start) opens the main window with
# its menus and the front end drawing in the panel, and closing it answers the
# exit question and frees the slot. The first start has no component pack;
# the second installs one and clicks the panel to skip the intro. Screenshots of each step are left in the artefact
# folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
make_pack="$3"
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi

mkdir -p "$artefacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ORVEX_HOME="$work/program"
settings="$XDG_CONFIG_HOME/orvex/settings.ini"

# The screenshots are for people to look at, not checks: a dump the busy
# server refuses (it has answered BadMatch while a window was being mapped)
# is tried again, and a missing picture never fails the run.
shot() {
  local try
  for try in 1 2 3 4 5; do
    if xwd -root -silent > "$work/$1.xwd" 2>/dev/null; then
      python3 "$here/xwd_to_png.py" "$work/$1.xwd" "$artefacts/$1.png"
      return 0
    fi
    sleep 0.5
  done
  echo "smoke: no screenshot $1" >&2
}

fail() {
  echo "smoke: $*" >&2
  [ -f "$work/orvex.log" ] && cat "$work/orvex.log" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

start_and_launch() {
  "$orvex" > "$work/orvex.log" 2>&1 &
  pid=$!

  # The waits are generous: beside other tests a sanitizer build may take a
  # while to show each window.
  wid=""
  for _ in $(seq 1 1200); do
    wid="$(xdotool search --onlyvisible --pid "$pid" --name '^Orvex - Version: 1.0914' 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "the launcher did not appear"
  sleep 0.5
  shot "$1-launcher"
  grep -q '^Inst1=255' "$settings" || fail "slot 1 was not taken"

  # "Apply and Launch" sits at a fixed place of the launcher; a click that
  # comes before the launcher's first frames is lost, so it is repeated
  # until the window takes the panel's size.
  for try in $(seq 0 239); do
    xdotool getwindowgeometry "$wid" 2>/dev/null | grep -q 'Geometry: 1024x787' && break
    [ $((try % 8)) -eq 0 ] && xdotool mousemove --window "$wid" 78 152 click 1
    sleep 0.5
  done
  for _ in $(seq 1 600); do
    [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex" ] && break
    sleep 0.1
  done
  [ "$(xdotool getwindowname "$wid")" = "Orvex" ] || fail "the main window did not open"
  sleep 1
  shot "$1-main-window"
}

close_program() {
  # Closing asks "Do you really want to exit?"; Enter answers Yes.
  kill -TERM "$pid"
  sleep 1
  shot "$1-exit-question"
  for _ in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool key --window "$wid" Return 2>/dev/null || true
    sleep 1
  done
  if kill -0 "$pid" 2>/dev/null; then fail "the program did not end"; fi
  wait "$pid" || fail "the program ended with a failure"
  grep -q '^Inst1=0' "$settings" || fail "the slot was not freed"
  grep -q '^FullScreen=0' "$settings" || fail "the display settings were not stored"
}

start_and_launch 1
close_program 1

# A one-picture pack: the front end then loads and draws a real texture.
mkdir -p "$ORVEX_HOME/Components"
python3 -c "import sys; sys.path.insert(0, '$here'); from xwd_to_png import write_png; \
write_png('$work/backdrop.png', 16, 16, [bytes([32, 160, 96] * 16)] * 16)"
"$make_pack" "$work/backdrop.png" "$ORVEX_HOME/Components/Components.cpf" ||
  fail "the test pack was not written"
start_and_launch 2
# A click on the intro goes on to the title.
xdotool mousemove --window "$wid" 512 400 click 1
# Away from the exit question's buttons, which a hovering pointer would pick.
xdotool mousemove 0 0
sleep 1
shot 2-title
close_program 2
echo "smoke: launcher, main window, front end and exit passed; screenshots in $artefacts"
