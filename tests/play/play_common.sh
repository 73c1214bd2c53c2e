# Shared by the scripted plays: sourced after `orvex`, `artefacts`, `build`
# and `name` are set (and `server_exe` by the plays that start a server).
# It brings a virtual display of its own when none is set, a fresh program
# folder, the helpers that start the program, walk the front end to the
# running demo and wait for what the window shows, and a local
# orvex-server. Every wait polls with a time limit, so a busy machine only
# makes a play slower.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

# Without a display the play runs again on a virtual one of its own (the
# sourcing script's name and arguments are still $0 and $@ here).
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$repo/scripts/with-display.sh" bash "$0" "$@"
fi

mkdir -p "$artefacts"
work="$(mktemp -d)"
pid=""
# Other processes of the play, ended with it, and the logs in the work
# folder kept among the artefacts and shown when the play fails.
helpers=()
logs=(orvex.log)
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  local p f
  for p in "${helpers[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  # Reaped before the work folder goes, so none outlives the play.
  [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  for p in "${helpers[@]}"; do wait "$p" 2>/dev/null || true; done
  for f in "${logs[@]}"; do cp "$work/$f" "$artefacts/$f" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ORVEX_HOME="$work/program"
export SDL_AUDIODRIVER=dummy
bash "$repo/scripts/install-packs.sh" "$build" > "$work/install.log"

# The play's own name: the waits below have a `name` of their own.
play_name="$name"
fail() {
  echo "$play_name: $*" >&2
  [ -n "$play_end" ] && [ "$SECONDS" -ge "$play_end" ] &&
    echo "$play_name: (after ${SECONDS} s: the play's ${PLAY_TIME} s were spent)" >&2
  local f
  for f in "${logs[@]}"; do cat "$work/$f" >&2 2>/dev/null || true; done
  exit 1
}

# Each wait gives up after this many seconds: on a busy machine (a load
# many times its processors) a step a quiet one takes in a second may take
# a minute or two. PLAY_TIME, the seconds the whole play has (the test's
# own limit less a margin), cuts the last waits short, so that a play out
# of time says what it was waiting for instead of being ended unheard.
patience="${PLAY_PATIENCE:-300}"
play_end=""
[ -n "${PLAY_TIME:-}" ] && play_end=$((SECONDS + PLAY_TIME))
step_until() {
  local until=$((SECONDS + ${1:-$patience}))
  [ -n "$play_end" ] && [ "$play_end" -lt "$until" ] && until=$play_end
  # A wait begun out of time still looks once, and fails saying what for.
  [ "$until" -gt "$SECONDS" ] || until=$((SECONDS + 2))
  echo "$until"
}

# Every call to the display server and every helper is given a time limit:
# a call that does not return (a server that stops answering, a helper
# waiting on something that never comes) ends the play with its name
# instead of holding it until the test is killed. The limit is told to the
# play's own shell by a signal, as the call may run in a subshell.
call_limit="${PLAY_CALL_LIMIT:-120}"
trap 'fail "$(cat "$work/stuck" 2>/dev/null)"' USR1
bounded() {
  local rc=0
  timeout -k 10 "$call_limit" "$@" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "$* did not return within $call_limit s" > "$work/stuck"
    kill -USR1 $$
  fi
  return "$rc"
}
xdotool() { bounded xdotool "$@"; }
xwd() { bounded xwd "$@"; }
xclip() { bounded xclip "$@"; }
wmctrl() { bounded wmctrl "$@"; }
xdpyinfo() { bounded xdpyinfo "$@"; }
python3() { bounded python3 "$@"; }

# Window dumps: NAME.xwd in the work folder, NAME.png among the artefacts.
dump() { xwd -id "$wid" -silent > "$work/$1.xwd" || fail "the window is gone"; }
# Each picture kept marks a step done: the time it was reached goes to the
# output, which tells where a play that ran out of time spent it.
keep() {
  echo "$play_name: ${SECONDS} s: $1"
  [ -e "$work/$1.xwd" ] || return 0
  python3 "$here/../smoke/xwd_to_png.py" "$work/$1.xwd" "$artefacts/$1.png"
}
mean() { python3 "$here/region.py" mean "$work/$1.xwd" "${@:2}"; }
diff_of() { python3 "$here/region.py" diff "$work/$1.xwd" "$work/$2.xwd" "${@:3}"; }


# Dumps the window as NAME until a rectangle differs from picture BEFORE by
# more than LIMIT (mean per channel).
wait_change() {
  local name="$1" before="$2" limit="$3" until=$(step_until)
  shift 3
  while [ "$SECONDS" -lt "$until" ]; do
    dump "$name"
    [ "$(diff_of "$name" "$before" "$@")" -gt "$limit" ] && { keep "$name"; return 0; }
    sleep 0.5
  done
  keep "$name"
  fail "$name: nothing changed in $*"
}

shot() { dump "$1"; keep "$1"; }

# The program draws the 1024 x 768 panel scaled onto its window below the
# menu bar, as large as fits with its shape kept and centred between black
# bars (a window of the panel's size until measured); places given to `at`
# and `click` are the panel's own, those given to `wat` and `wclick` the
# window's (the menu bar and tool windows).
export PLAY_BAR=19
win_w=1024
win_h=787
panel_x=0
panel_y=$PLAY_BAR
panel_w=1024
panel_h=768
measure_window() {
  local geometry room_h wide tall
  geometry="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')"
  win_w="${geometry%x*}"
  win_h="${geometry#*x}"
  room_h=$((win_h - PLAY_BAR))
  panel_w=$win_w
  panel_h=$room_h
  wide=$((win_w * 768))
  tall=$((room_h * 1024))
  if [ "$wide" -gt "$tall" ]; then
    panel_w=$(((tall + 384) / 768))
  elif [ "$tall" -gt "$wide" ]; then
    panel_h=$(((wide + 512) / 1024))
  fi
  panel_x=$(((win_w - panel_w) / 2))
  panel_y=$((PLAY_BAR + (room_h - panel_h) / 2))
}
wx() { echo $((panel_x + $1 * panel_w / 1024)); }
wy() { echo $((panel_y + $2 * panel_h / 768)); }
at() { xdotool mousemove --window "$wid" "$(wx "$1")" "$(wy "$1" "$2")"; }
wat() { xdotool mousemove --window "$wid" "$1" "$2"; }

# The pointer rests before a press: ImGui decides whether it takes a press
# by where the pointer was on the frame before.
press_here() {
  sleep 0.3
  xdotool click 1
  sleep 0.2
}
click() {
  at "$1" "$2"
  press_here
  xdotool mousemove 0 0
}
wclick() {
  wat "$1" "$2"
  press_here
}

# Sets `wid` to the launcher of the program started as `pid`. A sanitizer
# build beside other tests may take a while to show it.
find_launcher() {
  local until=$(step_until)
  wid=""
  while [ "$SECONDS" -lt "$until" ]; do
    wid="$(xdotool search --onlyvisible --pid "$pid" --name '^Orvex - Version' 2>/dev/null | head -n 1 || true)"
    [ -n "$wid" ] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "${1:-the} launcher did not appear"
}

# Presses the launcher's "Apply and Launch" until the main window opens, told
# by its size: WIDTHxHEIGHT (the panel's 1024x787 when not given), or any
# size when empty. A click that comes before the launcher's first frames is
# lost, so it is repeated while the launcher stays.
open_main() {
  local size="${1-1024x787}" until=$(step_until) try=0
  opened() {
    [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex" ] || return 1
    [ -z "$size" ] || xdotool getwindowgeometry "$wid" 2>/dev/null | grep -q "Geometry: $size"
  }
  sleep 0.5
  while [ "$SECONDS" -lt "$until" ] && ! opened; do
    [ $((try++ % 8)) -eq 0 ] && xdotool mousemove --window "$wid" 78 152 click 1
    sleep 0.5
  done
  opened || fail "the main window did not open ($size)"
  sleep 1
}

# The launcher signs WHO in with the password WHO-secret (Offline is ticked
# at every start: it is unticked). Each step is tried again, after a few
# seconds, until the launcher shows it done: a busy program may not yet
# have drawn the frame that tells ImGui where the pointer is.
launcher_mean() { PLAY_WINDOW_PIXELS=1 python3 "$here/region.py" mean "$work/launcher.xwd" "$@"; }
sign_in() {
  # Without a window manager the keyboard follows the pointer's clicks only
  # as quickly as a busy program takes them: the launcher is given it first.
  xdotool windowfocus "$wid" 2>/dev/null || true
  local until=$(step_until) try=0
  while :; do
    dump launcher
    # The password box fills with asterisks.
    [ "$(launcher_mean 10 35 150 48)" -gt 52 ] && break
    [ "$SECONDS" -lt "$until" ] || { keep launcher; fail "the password was not typed"; }
    [ $((try++ % 10)) -eq 0 ] && retype 80 41 "$1-secret"
    sleep 0.5
  done
  until=$(step_until)
  try=0
  while :; do
    dump launcher
    # The Offline box's tick goes.
    [ "$(launcher_mean 11 58 23 70)" -lt 65 ] && break
    [ "$SECONDS" -lt "$until" ] || { keep launcher; fail "Offline stayed ticked"; }
    [ $((try++ % 10)) -eq 0 ] && wclick 17 63
    sleep 0.5
  done
  xdotool mousemove 0 0
}

# Starts the program and opens its main window (see open_main for SIZE).
start() {
  "$orvex" > "$work/orvex.log" 2>&1 &
  pid=$!
  find_launcher
  open_main "$@"
}

stop() {
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

# Patches only one screen draws bright (see play_test.sh), and the demo
# machine's parts.
title=(340 585 685 620)
menu=(0 126 1024 129)
library=(845 75 1005 135)
info=(470 518 1000 528)
game=(620 200 790 265)
alpha=(220 90 805 155)
credit_digits=(445 505 580 610)

# Dumps the window as NAME until MEASURE (mean or yellow) of the patch
# exceeds LIMIT; clicks X Y again every few seconds meanwhile.
click_until() {
  local name="$1" x="$2" y="$3" measure="$4" limit="$5" until=$(step_until) try=0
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

# Clicks X Y until a rectangle of the dump NAME differs from picture BEFORE
# by more than LIMIT, again every few seconds: a click the busy program
# lost is repeated as a user would.
click_change() {
  local name="$1" x="$2" y="$3" before="$4" limit="$5" until=$(step_until) try=0
  shift 5
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && click "$x" "$y"
    sleep 0.5
    dump "$name"
    [ "$(diff_of "$name" "$before" "$@")" -gt "$limit" ] && { keep "$name"; return 0; }
  done
  keep "$name"
  fail "$name: nothing changed in $*"
}

# A key held for a moment: ImGui reads keys as held or not once a frame,
# so a press and release within one frame would pass unseen.
hold_key() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
  sleep 0.05
}

# Replaces the text of the box at window pixel X Y by TEXT, typed through
# the focused window as a user would.
retype() {
  wclick "$1" "$2"
  xdotool keydown ctrl
  sleep 0.1
  hold_key a
  xdotool keyup ctrl
  sleep 0.1
  xdotool type --delay 50 "$3"
}

# The text of the box at window pixel X Y, read by selecting it and copying
# it, as a user would, then reading the clipboard.
read_box() {
  local x="$1" y="$2" text="" try
  for try in 1 2 3 4 5 6; do
    printf '' | xclip -selection clipboard
    wclick "$x" "$y"
    xdotool keydown ctrl
    sleep 0.1
    hold_key a
    hold_key c
    xdotool keyup ctrl
    sleep 0.3
    text="$(xclip -o -selection clipboard 2>/dev/null || true)"
    [ -n "$text" ] && break
  done
  xdotool mousemove 0 0
  echo "$text"
}

# Types TEXT into the box at window pixel X Y until the box reads it back:
# a busy program may lose the click that focuses the box or the keys after.
set_box() {
  local x="$1" y="$2" text="$3" until=$(step_until) got=""
  while [ "$SECONDS" -lt "$until" ]; do
    retype "$x" "$y" "$text"
    sleep 0.5
    got="$(read_box "$x" "$y")"
    [ "$got" = "$text" ] && return 0
  done
  fail "the box at $x $y reads '$got', not '$text'"
}

# The library row (from 0) of the layout package FILE in the program
# folder: the library lists its packages in the byte order of their names.
library_row() {
  local i=0 package
  while IFS= read -r package; do
    [ "$package" = "$1" ] && { echo "$i"; return 0; }
    i=$((i + 1))
  done < <(cd "$ORVEX_HOME/Libraries/Layouts" && printf '%s\n' *.oxd | LC_ALL=C sort)
  fail "no $1 in the library"
}

# From the intro to the information screen of the local library's row ROW
# (from 0; the rows are 38 pixels apart); screenshots are named PREFIX-...
to_info() {
  local p="$1" row="$2"
  click_until "$p-title" 512 400 mean 150 "${title[@]}"
  click_until "$p-main-menu" 512 600 mean 130 "${menu[@]}"
  click_until "$p-local-library" 512 190 mean 62 "${library[@]}"
  click_until "$p-layout-info" 120 $((60 + 38 * row)) yellow 50 "${info[@]}"
}

# The dump NAME shows the demo's panel drawn with its display lit: the
# display bright and the panel's dark backdrop beside the reels (a window
# still blank while the layout loads is bright everywhere).
backdrop=(850 420 1000 600)
drawn() {
  [ "$(mean "$1" "${alpha[@]}")" -gt 40 ] && [ "$(mean "$1" "${backdrop[@]}")" -lt 150 ]
}

# From the intro to the running demo machine with its display lit.
to_demo() {
  local p="$1" until
  to_info "$p" 0
  click_until "$p-machine-running" 200 80 mean 150 "${game[@]}"
  until=$(step_until)
  while [ "$SECONDS" -lt "$until" ]; do
    dump "$p-machine-running"
    drawn "$p-machine-running" && break
    sleep 0.5
  done
  keep "$p-machine-running"
  drawn "$p-machine-running" || fail "the machine's display stayed dark"
}

# The menus on the menu bar and the board windows' items, in window pixels.
layout_menu=(162 9)
small_io=(190 84)
options_menu=(392 9)
current_tech=(420 33)
emulator_options=(420 52)
debug_menu=(456 9)
board1=(484 33)

# Layout > Edit Mode until "Layout Tools" covers a patch at the window's
# right edge where the panel draws only its background (picture BEFORE shows
# the panel without it); the window is kept as NAME. A busy program may show
# the menu late or lose a click, and the item toggles the mode: the item is
# clicked only while the menu shows, the menu opened only while it does not,
# and each click is given a long while to take effect.
edit_mode_item=(180 33)
layout_menu_patch=(138 24 220 95)
tools_patch=(820 19 1024 280)
open_edit_mode() {
  local name="$1" before="$2" until=$(step_until) item_until=0 menu_until=0
  while [ "$SECONDS" -lt "$until" ]; do
    dump "$name"
    [ "$(diff_of "$name" "$before" "${tools_patch[@]}")" -gt 10 ] && { keep "$name"; return 0; }
    if [ "$SECONDS" -ge "$item_until" ]; then
      if [ "$(diff_of "$name" "$before" "${layout_menu_patch[@]}")" -gt 10 ]; then
        [ -e "$work/$name-menu.xwd" ] || { cp "$work/$name.xwd" "$work/$name-menu.xwd"; keep "$name-menu"; }
        wclick "${edit_mode_item[@]}"
        xdotool mousemove 0 0
        item_until=$((SECONDS + 20))
      elif [ "$SECONDS" -ge "$menu_until" ]; then
        wclick "${layout_menu[@]}"
        menu_until=$((SECONDS + 10))
      fi
    fi
    sleep 0.5
  done
  keep "$name"
  fail "Layout > Edit Mode did not open Layout Tools"
}

# Opens a window from the menu bar: menu MX MY, then its item IX IY, tried
# again while the busy program may have lost the click, until a rectangle
# of the dump STEP differs from picture BEFORE by more than LIMIT.
open_window() {
  local step="$1" before="$2" limit="$3" mx="$4" my="$5" ix="$6" iy="$7"
  local until=$(step_until) try=0
  shift 7
  while [ "$SECONDS" -lt "$until" ]; do
    if [ $((try++ % 10)) -eq 0 ]; then
      wclick "$mx" "$my"
      wclick "$ix" "$iy"
      xdotool mousemove 0 0
    fi
    sleep 0.5
    dump "$step"
    [ "$(diff_of "$step" "$before" "$@")" -gt "$limit" ] && { keep "$step"; return 0; }
  done
  keep "$step"
  fail "$step: no window opened"
}

# Dumps the window as NAME once two dumps a second apart agree within
# LIMIT in the rectangles: what the machine shows has settled.
settled() {
  local name="$1" limit="$2" until=$(step_until)
  shift 2
  dump "$name"
  while [ "$SECONDS" -lt "$until" ]; do
    sleep 1
    cp "$work/$name.xwd" "$work/$name-before.xwd"
    dump "$name"
    [ "$(diff_of "$name" "$name-before" "$@")" -le "$limit" ] && { keep "$name"; return 0; }
  done
  keep "$name"
  fail "$name: $* never settled"
}

# A local orvex-server on a port of the system's choosing, with a fresh
# database in the work folder: `srv` runs its commands, `serve` starts it
# and sets `port`.
conf="$work/server/orvex-server.conf"
srv() { "$server_exe" --config "$conf" "$@"; }
new_server() {
  mkdir -p "$work/server"
  printf 'listen_address = 127.0.0.1\nport = 0\ndatabase = server.db\nhash_operations = 1\nhash_memory_kib = 8\n' > "$conf"
  srv init > /dev/null
}
serve() {
  # The server itself, not a shell around it, is what the play ends.
  "$server_exe" --config "$conf" serve > "$work/server.log" 2>&1 &
  helpers+=("$!")
  logs+=(server.log)
  port=""
  for _ in $(seq 1 600); do
    port="$(sed -n 's/^orvex-server listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")"
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  fail "the server did not start"
}
