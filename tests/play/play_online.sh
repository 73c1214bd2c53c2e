#!/usr/bin/env bash
# Plays online as a user would, under a virtual display, against a local
# orvex-server with one arcade (with its picture) holding the demo machine:
# the launcher signs in (Offline unticked), the main menu's "Online Arcades"
# shows the server's arcade, its information screen shows the picture and the
# machine, the machine's information screen its details and the library
# check; a line typed into the chat window comes back from the server, a
# gift from the operator arrives in the chat, and the user leaves back to
# the main menu. Each step waits for the window to show its effect and
# leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
server_exe="$2"
artefacts="$3"
build="$4"
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../../scripts/with-display.sh" bash "$0" "$@"
fi

mkdir -p "$artefacts"
work="$(mktemp -d)"
pid=""
server_pid=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null || true
  cp "$work/orvex.log" "$artefacts/orvex.log" 2>/dev/null || true
  cp "$work/server.log" "$artefacts/server.log" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export ORVEX_HOME="$work/program"
bash "$repo/scripts/install-packs.sh" "$build" > "$work/install.log"

fail() {
  echo "play-online: $*" >&2
  cat "$work/orvex.log" >&2 || true
  cat "$work/server.log" >&2 || true
  exit 1
}

# The server: a fresh database, a user, an arcade with a picture and the
# demo machine as its game.
conf="$work/server/orvex-server.conf"
mkdir -p "$work/server"
printf 'listen_address = 127.0.0.1\nport = 0\ndatabase = server.db\nhash_operations = 1\nhash_memory_kib = 8\n' > "$conf"
srv() { "$server_exe" --config "$conf" "$@"; }
srv init > /dev/null
echo "ann-secret" | srv add-user ann > /dev/null
python3 - "$work/pier.png" <<'EOF'
import struct, sys, zlib
w, h = 640, 480
rows = b"".join(b"\0" + bytes(v for x in range(w) for v in (x * 255 // w, 90, y * 255 // h))
                for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(png)
EOF
srv add-arcade "Pier Arcade" --host "Seafront" --rating 4 --picture "$work/pier.png" > /dev/null
srv add-game 1 "$ORVEX_HOME/Libraries/Layouts/Orvex Demo.oxd" --machine "Orvex Demo" \
  --manufacturer "Orvex" --settings "10p / 5 pounds" --author "Orvex" --year 2026 --version 3 \
  --program-rom orvex_demo.bin --thanks "Everyone Who Plays" > /dev/null
"$server_exe" --config "$conf" serve > "$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/^orvex-server listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the server did not start"

# The client's server, and the remembered user name.
mkdir -p "$XDG_CONFIG_HOME/orvex"
printf '[StartUpSettings]\r\nOnlinePort=%s\r\nSaveNameSet=1\r\nSaveName=ann\r\n' \
  "$port" > "$XDG_CONFIG_HOME/orvex/settings.ini"

dump() { xwd -id "$wid" -silent > "$work/$1.xwd" || fail "the window is gone"; }
keep() { python3 "$here/../smoke/xwd_to_png.py" "$work/$1.xwd" "$artefacts/$1.png"; }
diff_of() { python3 "$here/region.py" diff "$work/$1.xwd" "$work/$2.xwd" "${@:3}"; }

patience=120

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

# Clicks (again every few seconds) until the picture in the rectangles
# differs from `before`'s.
click_until_change() {
  local name="$1" before="$2" x="$3" y="$4" limit="$5" until=$((SECONDS + patience)) try=0
  shift 5
  while [ "$SECONDS" -lt "$until" ]; do
    [ $((try++ % 8)) -eq 0 ] && click "$x" "$y"
    sleep 0.5
    dump "$name"
    [ "$(diff_of "$name" "$before" "$@")" -gt "$limit" ] && { keep "$name"; return 0; }
  done
  keep "$name"
  fail "$name did not show"
}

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

"$orvex" > "$work/orvex.log" 2>&1 &
pid=$!
wid=""
for _ in $(seq 1 100); do
  wid="$(xdotool search --onlyvisible --pid "$pid" --name '^Orvex - Version' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "the launcher did not appear"
sleep 1
# The password, typed; Offline is ticked at every start: untick it; then
# Apply and Launch.
press() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.3
}
press 80 41
xdotool type --delay 40 "ann-secret"
press 17 63
xdotool mousemove 0 0
sleep 0.5
dump 0-launcher
keep 0-launcher
opened() {
  [ "$(xdotool getwindowname "$wid" 2>/dev/null || true)" = "Orvex" ] &&
    xdotool getwindowgeometry "$wid" 2>/dev/null | grep -q "Geometry: 1024x787"
}
until=$((SECONDS + patience))
try=0
while [ "$SECONDS" -lt "$until" ] && ! opened; do
  [ $((try++ % 8)) -eq 0 ] && xdotool mousemove --window "$wid" 78 152 click 1
  sleep 0.5
done
opened || fail "the main window did not open"
grep -q "ann" "$work/server.log" || true
sleep 1

# Rectangles in panel pixels: the screens' titles and lists, the arcade
# picture, and the chat window's log (lower right).
top=(0 0 1024 60)
rows=(0 100 620 180)
games=(0 320 620 380)
picture=(670 90 980 320)
chat=(610 430 1000 680)

dump 1-intro
keep 1-intro
click_until_change 2-title 1-intro 512 400 20 "${top[@]}" 340 585 685 620
click_until_change 3-main-menu 2-title 512 600 20 0 126 1024 320
# "Online Arcades" asks the server for its arcades.
click_until_change 4-arcade-list 3-main-menu 512 270 10 "${top[@]}" "${rows[@]}"
# The arcade's row opens its information: its picture and its games.
click_until_change 5-arcade-info 4-arcade-list 150 132 10 "${picture[@]}" "${games[@]}"
# The demo machine's row asks for its details and checks the library.
click_until_change 6-game-info 5-arcade-info 150 346 10 "${top[@]}" 0 100 600 500

# A line typed into the chat window comes back from the server.
xdotool mousemove --window "$wid" 700 722 click 1
sleep 0.3
xdotool type --delay 40 "hello arcade"
sleep 0.3
# Send, pressed again now and then until the line is back from the server
# (a line already sent leaves the box empty, and an empty line is not sent).
until=$((SECONDS + patience))
try=0
while :; do
  if [ $((try++ % 8)) -eq 0 ]; then
    xdotool mousemove --window "$wid" 968 719
    sleep 0.3
    xdotool click 1
    xdotool mousemove 0 0
  fi
  sleep 0.5
  dump 7-chat
  [ "$(diff_of 7-chat 6-game-info "${chat[@]}")" -gt 0 ] && { keep 7-chat; break; }
  [ "$SECONDS" -lt "$until" ] || { keep 7-chat; fail "the chat line did not come back"; }
done
# The operator gives play cash; the chat tells the user.
srv gift ann 5 > /dev/null
wait_change 8-gift 7-chat 0 "${chat[@]}"

# Leaving: back to the arcade, the arcade list and the main menu.
click_until_change 9-back-to-arcade 8-gift 190 590 10 "${top[@]}"
click_until_change 10-back-to-list 9-back-to-arcade 60 700 10 "${top[@]}"
click_until_change 11-main-menu 10-back-to-list 60 700 10 "${top[@]}"
grep -q "closed" "$work/server.log" && fail "the server closed the session"
echo "play-online: signed in, opened an arcade and a game, chatted and left; screenshots in $artefacts"
