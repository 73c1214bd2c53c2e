#!/usr/bin/env bash
# Saves and loads the demo machine through the State menu, as a user would,
# under a virtual display: a coin gives a credit, State > Save keeps the
# machine as it stands, a second coin changes it, and State > Load brings
# back the credit digits and the display as they were when saved. Each
# step leaves a screenshot in the artefact folder.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
name=play-state

source "$(dirname "$0")/play_common.sh"

# The State menu on the menu bar and its two items, in window pixels.
state_menu=(108 9)
state_load=(104 33)
state_save=(104 50)
coin=(760 665)
shown=("${credit_digits[@]}" "${alpha[@]}")

start
to_demo state-1

click "${coin[@]}"
wait_change state-2-coin state-1-machine-running 3 "${credit_digits[@]}"
settled state-3-as-saved 2 "${shown[@]}"

# State > Save writes the state file in the program's Manager folder; a
# click the busy program lost is tried again.
touch "$work/before-save"
file=""
until=$(step_until)
try=0
while [ "$SECONDS" -lt "$until" ] && [ -z "$file" ]; do
  if [ $((try++ % 10)) -eq 0 ]; then
    wclick "${state_menu[@]}"
    [ "$try" -eq 1 ] && { dump state-4-state-menu; keep state-4-state-menu; }
    wclick "${state_save[@]}"
    xdotool mousemove 0 0
  fi
  sleep 0.5
  file="$(find "$ORVEX_HOME" -iname 'SaveState*.Ste' -newer "$work/before-save" | head -n 1)"
done
[ -n "$file" ] || fail "State > Save wrote no state file"
echo "$name: saved $(stat -c %s "$file") bytes to ${file#"$ORVEX_HOME"/}"

# A second coin: the credit digits and the display move on.
click "${coin[@]}"
wait_change state-5-second-coin state-3-as-saved 3 "${credit_digits[@]}"
wait_change state-5-second-coin state-3-as-saved 1 "${alpha[@]}"

# State > Load: the machine is back where it was saved.
until=$(step_until)
try=0
while [ "$SECONDS" -lt "$until" ]; do
  if [ $((try++ % 10)) -eq 0 ]; then
    wclick "${state_menu[@]}"
    wclick "${state_load[@]}"
    xdotool mousemove 0 0
  fi
  sleep 0.5
  dump state-6-loaded
  [ "$(diff_of state-6-loaded state-3-as-saved "${shown[@]}")" -le 1 ] && break
done
keep state-6-loaded
[ "$(diff_of state-6-loaded state-3-as-saved "${shown[@]}")" -le 1 ] ||
  fail "State > Load did not bring back the saved credit and display"
stop
echo "$name: the loaded state showed the saved credit and display; screenshots in $artefacts"
