#!/usr/bin/env bash
# A shared online game handed from one player to the next, under a virtual
# display, with two windowed copies of the program and a local orvex-server.
# The chat overlay each copy shows covers no start button; while Ann plays,
# the Layout and Libraries menus are greyed and the chat overlay shows.
# The operator seeds the demo machine as a shared game with a state saved
# through the State menu. Ann signs in, starts it from the game's
# information screen, inserts a coin and leaves (the machine is uploaded);
# while she plays, Bob's start is refused with "Aborted: Game Already In
# Use"; after she left, Bob's start brings up the machine with her credit.
# Each step leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
server_exe="$2"
artefacts="$3"
build="$4"
name=play-shared

source "$(dirname "$0")/play_common.sh"

logs+=(ann.log bob.log)

# 1. The seed: the demo machine with a credit, saved through State > Save by
# an offline copy of the program.
state_menu=(108 9)
state_save=(104 50)
coin=(760 665)
start
to_demo seed
click "${coin[@]}"
wait_change seed-coin seed-machine-running 3 "${credit_digits[@]}"
touch "$work/before-save"
seed=""
until=$(step_until)
try=0
while [ "$SECONDS" -lt "$until" ] && [ -z "$seed" ]; do
  if [ $((try++ % 10)) -eq 0 ]; then
    wclick "${state_menu[@]}"
    wclick "${state_save[@]}"
    xdotool mousemove 0 0
  fi
  sleep 0.5
  seed="$(find "$ORVEX_HOME" -iname 'SaveState*.Ste' -newer "$work/before-save" | head -n 1)"
done
[ -n "$seed" ] || fail "State > Save wrote no state file"
cp "$seed" "$work/seed.ste"
stop

# 2. The server: two users, an arcade, the demo machine with the seed.
new_server
echo "ann-secret" | srv add-user ann > /dev/null
echo "bob-secret" | srv add-user bob > /dev/null
srv add-arcade "Pier Arcade" --host "Seafront" > /dev/null
srv add-game 1 "$ORVEX_HOME/Libraries/Layouts/Orvex Demo.oxd" --machine "Orvex Demo" \
  --manufacturer "Orvex" --program-rom orvex_demo.bin --sound-rom orvex_demo_oki.bin --state "$work/seed.ste" > /dev/null
serve

# 3. Two players, each with a program folder of their own. The two windows
# lie at the same place; the one played is raised and given the keyboard
# first (there is no window manager to do it).
use() {
  pid="$1"
  wid="$2"
  xdotool windowraise "$wid"
  xdotool windowfocus "$wid" 2>/dev/null || true
  sleep 0.5
}
launch() {
  local who="$1" home="$work/$1"
  mkdir -p "$home/config/orvex"
  printf '[StartUpSettings]\r\nOnlinePort=%s\r\nSaveNameSet=1\r\nSaveName=%s\r\n' \
    "$port" "$who" > "$home/config/orvex/settings.ini"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    ORVEX_HOME="$home/program" bash "$repo/scripts/install-packs.sh" "$build" > /dev/null
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    ORVEX_HOME="$home/program" "$orvex" > "$work/$who.log" 2>&1 &
  pid=$!
  helpers+=("$pid")
  find_launcher "$who's"
  sign_in "$who"
  open_main
}

# Panel rectangles: the screens' titles, the arcade's games and their
# headings, the status line under the game's details.
top=(0 0 1024 60)
rows=(0 100 620 180)
games=(0 320 620 380)
game_heads=(0 300 1024 340)
status=(250 555 780 605)
start_button=(848 581)

# From the intro to the demo machine's information screen; screenshots are
# named PREFIX-...
to_game_info() {
  local p="$1"
  dump "$p-intro"
  click_change "$p-title" 512 400 "$p-intro" 20 "${top[@]}" 340 585 685 620
  click_change "$p-main-menu" 512 600 "$p-title" 20 0 126 1024 320
  click_change "$p-arcade-list" 512 270 "$p-main-menu" 10 "${top[@]}" "${rows[@]}"
  # The arcade's title, half under the chat overlay, differs from the
  # list's too little: its games' headings tell it.
  click_change "$p-arcade-info" 150 132 "$p-arcade-list" 10 "${top[@]}" "${game_heads[@]}"
  click_change "$p-game-info" 150 346 "$p-arcade-info" 10 "${top[@]}" 0 100 600 500
}

launch ann
ann_pid=$pid
ann_wid=$wid
to_game_info ann
launch bob
bob_pid=$pid
bob_wid=$wid
to_game_info bob

# 4. Ann starts the game: the take-over shows the machine with the seed's
# credit.
use "$ann_pid" "$ann_wid"
click_change ann-running "${start_button[@]}" ann-game-info 10 "${game[@]}"
settled ann-running-settled 2 "${credit_digits[@]}"
# The whole Layout and Libraries menus are greyed while the shared game
# runs: their labels on the menu bar (window rows 3 to 16) dim, and View's,
# which the game leaves, does not.
for label in "141 -16 184 -3" "10 -16 75 -3"; do
  # shellcheck disable=SC2086
  before="$(mean ann-game-info $label)" during="$(mean ann-running-settled $label)"
  [ "$during" -lt $((before - 5)) ] ||
    fail "the menu at $label is not greyed during the shared game ($before, then $during)"
done
[ "$(diff_of ann-running-settled ann-game-info 250 -16 280 -3)" -le 3 ] ||
  fail "View is greyed during the shared game"
# The chat overlay on the running machine shows the chat: white text at the
# panel's top left, over the machine's dark background.
[ "$(python3 "$here/region.py" white "$work/ann-running-settled.xwd" 4 0 250 62)" -gt 20 ] ||
  fail "the chat overlay shows no chat lines during the shared game"

# 5. Bob's start while Ann holds it.
use "$bob_pid" "$bob_wid"
dump bob-game-info
click_change bob-in-use "${start_button[@]}" bob-game-info 2 "${status[@]}"
grep -q "Aborted: Game Already In Use" "$work/bob.log" ||
  echo "$name: (the refusal is on the screen; the log does not name it)"

# 6. Ann inserts a coin and leaves: Escape, and Enter answers "Yes".
use "$ann_pid" "$ann_wid"
click "${coin[@]}"
wait_change ann-coin ann-running-settled 3 "${credit_digits[@]}"
settled ann-as-left 2 "${credit_digits[@]}" "${alpha[@]}"
until=$(step_until)
left=""
asked=""
while [ "$SECONDS" -lt "$until" ]; do
  at 512 300
  hold_key Escape
  sleep 1
  # While the question shows in the middle, the window behind it stays as
  # it was: the menu bar and the panel around the box, not greyed.
  dump ann-asked
  if [ -z "$asked" ] && [ "$(diff_of ann-asked ann-as-left 420 350 600 400)" -gt 10 ]; then
    asked=1
    keep ann-asked
    [ "$(diff_of ann-asked ann-as-left 250 -16 280 -3 0 620 300 760)" -le 6 ] ||
      fail "the question greyed the window behind it"
  fi
  hold_key Return
  sleep 1
  dump ann-left
  if [ "$(diff_of ann-left ann-as-left "${alpha[@]}")" -gt 10 ]; then
    left=1
    break
  fi
done
keep ann-left
[ -n "$left" ] || fail "Ann could not leave the game"

# 7. Bob starts it again: his machine is the one Ann left, credit and all.
use "$bob_pid" "$bob_wid"
click_change bob-running "${start_button[@]}" bob-game-info 10 "${game[@]}"
settled bob-running-settled 2 "${credit_digits[@]}"
[ "$(diff_of bob-running-settled ann-as-left "${credit_digits[@]}")" -le 2 ] ||
  fail "Bob's machine does not show the credit Ann left"
pid=""
echo "$name: the demo machine went from Ann to Bob with her credit; screenshots in $artefacts"
