#!/usr/bin/env bash
# Starts orvex under a virtual display as a user would: the launcher shows,
# "Apply and Launch" (Offline is ticked at start) opens the main window with
# its menus and the front end drawing in the panel. The first start has no
# packs: the program says which are missing, where it looked and how to
# install them, and SIGTERM then ends it without a question (the message
# box gives way), storing its settings and freeing its slot. The second
# installs a one-picture component pack and the build's sound pack, clicks
# the panel to skip the intro and is ended by SIGINT. Screenshots of each
# step are left in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
make_pack="$3"
sound_pack="$4"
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

# Patience for each wait: a busy machine only makes the test slower.
patience=120

# SIGNAL ends the program as closing the window does, without questions.
close_program() {
  local until=$((SECONDS + patience))
  kill "-$2" "$pid"
  while [ "$SECONDS" -lt "$until" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    shot "$1-still-running"
    fail "SIG$2 did not end the program"
  fi
  wait "$pid" || fail "the program ended with a failure after SIG$2"
  grep -q '^Inst1=0' "$settings" || fail "the slot was not freed"
  grep -q '^FullScreen=0' "$settings" || fail "the display settings were not stored"
}

# Waits until the program's output holds TEXT (a fixed string).
wait_output() {
  local until=$((SECONDS + patience))
  while [ "$SECONDS" -lt "$until" ]; do
    grep -qF -- "$1" "$work/orvex.log" && return 0
    sleep 0.2
  done
  fail "the program never said: $1"
}

start_and_launch 1
# Both packs are missing: the program names them, where it looked and the
# command that installs them.
wait_output "The component pack (Components.cpf) and the sound pack (Sound.spf) are missing"
wait_output "Orvex looked for them in $ORVEX_HOME/Components."
wait_output "bash scripts/install-packs.sh build/release"
shot 1-missing-packs
close_program 1 TERM

# A one-picture pack: the front end then loads and draws a real texture.
mkdir -p "$ORVEX_HOME/Components"
python3 -c "import sys; sys.path.insert(0, '$here'); from xwd_to_png import write_png; \
write_png('$work/backdrop.png', 16, 16, [bytes([32, 160, 96] * 16)] * 16)"
"$make_pack" "$work/backdrop.png" "$ORVEX_HOME/Components/Components.cpf" ||
  fail "the test pack was not written"
cp "$sound_pack" "$ORVEX_HOME/Components/Sound.spf"
start_and_launch 2
# A click on the intro goes on to the title.
xdotool mousemove --window "$wid" 512 400 click 1
xdotool mousemove 0 0
sleep 1
shot 2-title
grep -q "missing" "$work/orvex.log" && fail "a pack was said to be missing with both installed"
close_program 2 INT
echo "smoke: launcher, main window, missing packs, front end and the ends by signal passed; screenshots in $artefacts"
