#!/usr/bin/env bash
# Plays online as a user would, under a virtual display, against a local
# orvex-server with one arcade (with its picture) holding the demo machine:
# the launcher signs in (Offline unticked), the main menu's "Online Arcades"
# shows the server's arcade, its information screen shows the picture and the
# machine, the machine's information screen its details and the library
# check; the chat overlay, drawn at the top left over every screen, covers
# none of the screens' controls; a line typed into the overlay comes back
# from the server, a gift from the operator arrives in the chat, and the user
# leaves back to the main menu. Then the demo machine runs from the local
# library and the same overlay on its panel shows the chat, takes a line
# typed into it and shows it back from the server. Each step waits for the
# window to show its effect and leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
server_exe="$2"
artefacts="$3"
build="$4"
name=play-online

source "$(dirname "$0")/play_common.sh"

# The server: a fresh database, a user, an arcade with a picture and the
# demo machine as its game.
new_server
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
  --program-rom orvex_demo.bin --sound-rom orvex_demo_oki.bin --thanks "Everyone Who Plays" > /dev/null
serve

# The client's server, and the remembered user name.
mkdir -p "$XDG_CONFIG_HOME/orvex"
printf '[StartUpSettings]\r\nOnlinePort=%s\r\nSaveNameSet=1\r\nSaveName=ann\r\n' \
  "$port" > "$XDG_CONFIG_HOME/orvex/settings.ini"

"$orvex" > "$work/orvex.log" 2>&1 &
pid=$!
find_launcher
sign_in ann
sleep 0.5
dump 0-launcher
keep 0-launcher
open_main

# Rectangles in panel pixels: the screens' titles and lists, the arcade
# picture, the chat overlay (512 x 128 at the top left, its frame 4 pixels
# further left and up) and its four chat lines, above the money line whose
# time moves on every second.
top=(0 0 1024 60)
rows=(0 100 620 180)
games=(0 320 620 380)
picture=(670 90 980 320)
overlay=(0 0 505 125)
overlay_rows=(4 0 300 64)

# View > Show Chat, in window pixels.
view_menu=(265 9)
show_chat=(300 50)
# The chat overlay, shown from the sign-in, covers none of the controls of
# screen NAME, given as rectangles, nor the corner badge (whose glow moves):
# with View > Show Chat unticked, they look the same.
covers_nothing() {
  local name="$1"
  shift
  open_window "$name-no-chat" "$name" 20 "${view_menu[@]}" "${show_chat[@]}" "${overlay[@]}"
  [ "$(diff_of "$name-no-chat" "$name" "$@")" -le 2 ] ||
    fail "$name: the chat overlay covers a control"
  [ "$(diff_of "$name-no-chat" "$name" 850 650 1024 768)" -le 20 ] ||
    fail "$name: the chat overlay covers the corner badge"
  open_window "$name-chat-again" "$name-no-chat" 20 "${view_menu[@]}" "${show_chat[@]}" \
    "${overlay[@]}"
}

dump 1-intro
keep 1-intro
click_change 2-title 512 400 1-intro 20 "${top[@]}" 340 585 685 620
click_change 3-main-menu 512 600 2-title 20 0 126 1024 320
# The menu's four buttons, the Exit one included.
covers_nothing 3-main-menu 53 150 975 645
# "Online Arcades" asks the server for its arcades.
click_change 4-arcade-list 512 270 3-main-menu 10 "${top[@]}" "${rows[@]}"
# The arcade's row opens its information: its picture and its games.
click_change 5-arcade-info 150 132 4-arcade-list 10 "${picture[@]}" "${games[@]}"
# The demo machine's row asks for its details and checks the library.
click_change 6-game-info 150 346 5-arcade-info 10 "${top[@]}" 0 100 600 500
# Its start and back buttons.
covers_nothing 6-game-info 774 525 924 637 125 544 250 637

# A click into the overlay's input row gives it the keyboard (its box turns
# from grey to olive); a line typed there and Return come back from the
# server among the overlay's chat lines.
click_change 7-chat-focused 100 110 6-game-info 10 "${overlay[@]}"
xdotool type --delay 40 "hello arcade"
sleep 0.3
shot 7-chat-typed
hold_key Return
wait_change 7-chat 7-chat-typed 0 "${overlay_rows[@]}"
# The operator gives play cash; the chat tells the user.
srv gift ann 5 > /dev/null
wait_change 8-gift 7-chat 0 "${overlay_rows[@]}"

# Leaving: back to the arcade, the arcade list and the main menu.
# Each screen is told from the one before by the picture and the games
# list, not by the title: half hidden and dimmed by the overlay, the arcade
# list's title differs too little from the arcade's, and Back pressed again
# would leave one screen too far.
click_change 9-back-to-arcade 190 590 8-gift 10 "${picture[@]}" "${games[@]}"
click_change 10-back-to-list 60 700 9-back-to-arcade 10 "${picture[@]}" "${games[@]}"
click_change 11-main-menu 60 700 10-back-to-list 10 "${picture[@]}" "${games[@]}"

# The demo machine from the local library, still signed in: the overlay at
# the panel's top left shows the chat (white text over the machine's dark
# background there).
click_until 12-local-library 512 190 mean 62 "${library[@]}"
click_until 13-layout-info 120 60 yellow 50 "${info[@]}"
click_until 14-machine-running 200 80 mean 150 "${game[@]}"
first_lines=(4 0 250 62)
[ "$(python3 "$here/region.py" white "$work/14-machine-running.xwd" "${first_lines[@]}")" -gt 20 ] ||
  fail "the chat overlay shows no chat lines"
# A click into the overlay's input row gives it the keyboard; a line typed
# there and Return come back from the server as the overlay's newest line.
click 100 110
sleep 0.5
shot 15-overlay-focused
xdotool type --delay 40 "in game"
hold_key Return
wait_change 16-overlay-line 15-overlay-focused 0 "${first_lines[@]}"
grep -q "closed" "$work/server.log" && fail "the server closed the session"
echo "play-online: signed in, opened an arcade and a game, chatted, left and chatted in a game; screenshots in $artefacts"
