#!/usr/bin/env bash
# Plays the demo machine as a user would, under a virtual display: the
# launcher's "Apply and Launch", the intro, the title, the main menu, the
# local library, the demo layout's information screen and its profile 0; then
# the machine runs, a coin raises its credit and the start button spins its
# reels, and the credit lights the marquee's triac lamp. Each step waits for
# the window to show its effect and leaves a screenshot in the artefact
# folder; the program records what it plays, and in the first play the coin
# and the spin must be heard. The play in a window of the panel's size ends
# with a tap of Space shorter than a frame, which must still spin, and the
# keys that open the board's windows; the same play runs under a window
# manager, maximised and then in full screen, and in full screen without
# one, where the window must cover the screen. PART names the one to play
# (window, maximised, full-screen-wm, full-screen-bare; all of them when not
# given): each is a test of its own, so a busy machine's slowness in one
# does not eat into another's time.
set -euo pipefail
orvex="$1"
artefacts="$2"
build="$3"
part="${4:-all}"
name=play

source "$(dirname "$0")/play_common.sh"

screen_size="$(xdpyinfo 2>/dev/null | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\).*/\1/p' | head -n 1)"
[ -n "$screen_size" ] || screen_size=1280x1024
wm=""
# SDL's stand-in audio device plays at the pace of a real one; everything
# played is recorded.
export ORVEX_AUDIO_CAPTURE="$work/audio.wav"
audio() { python3 "$here/audio.py" "$1" "$work/audio.wav" "${@:2}"; }

# The demo's CREDIT lamp (the screens' patches are play_common.sh's).
credit=(300 512 420 568)
# The credit's units digit: after a winning spin the credit lamp is lit
# already, and only the digit shows the next coin (a few of its segments, so
# a smaller change than the lamp's).
units=(515 512 578 605)
marquee=(250 30 770 80)
# The reels, and the credit digits a spin takes a credit from: on a busy
# machine a dump may miss the spin and find the reels back where they stood.
reels=(230 190 410 455 420 190 600 455 612 190 795 455 445 505 580 610)

# From the intro to the running demo, a coin and a spin, in the window's
# present size; screenshots are named after the play. With "listen" the
# recording must hold the coin and the spin.
play() {
  local p="$1" until
  measure_window
  echo "play: $p in a window of ${win_w}x${win_h}"
  to_demo "$p"

  # "10p IN" gives a credit, which the program shows by lighting CREDIT.
  local rate coin_at spin_at
  rate="$(audio rate)"
  coin_at="$(audio frames)"
  click 760 665
  wait_change "$p-7-coin-inserted" "$p-machine-running" 20 "${credit[@]}"
  # With credit the game drives triac 0, whose cabinet lamp lights the marquee.
  wait_change "$p-7-marquee-lit" "$p-machine-running" 20 "${marquee[@]}"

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
  until=$(step_until)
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

# The play in a window of the panel's size.
part_window() {
  start 1024x787
  play window listen

  # A tap of Space, down and up in one go, shorter than a frame, still spins
  # once the reels are at rest and a coin is in.
  local until spun=""
  until=$(step_until)
  dump window-9-reels-at-rest
  while [ "$SECONDS" -lt "$until" ]; do
    sleep 1
    dump window-9-reels-settling
    [ "$(diff_of window-9-reels-settling window-9-reels-at-rest "${reels[@]}")" -lt 2 ] && break
    cp "$work/window-9-reels-settling.xwd" "$work/window-9-reels-at-rest.xwd"
  done
  click 760 665
  wait_change window-9-coin-again window-9-reels-at-rest 5 "${units[@]}"
  settled window-9-coin-again 2 "${reels[@]}" "${units[@]}"
  # The keyboard follows the pointer without a window manager. A busy program
  # may not have seen the pointer arrive when the tap comes; a tap that
  # changed nothing is tapped again, as a player would.
  at 512 400
  until=$(step_until)
  spun=""
  while [ "$SECONDS" -lt "$until" ] && [ -z "$spun" ]; do
    sleep 0.3
    xdotool key --window "$wid" --delay 0 space
    # A tap the program took shows within a few frames; a busy machine's
    # frames may come seconds apart, so each tap is given half a minute.
    local tap_until=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$tap_until" ]; do
      sleep 0.5
      dump window-9-space-tapped
      if [ "$(diff_of window-9-space-tapped window-9-coin-again "${reels[@]}")" -gt 10 ]; then
        spun=1
        break
      fi
    done
  done
  keep window-9-space-tapped
  [ -n "$spun" ] || fail "window-9-space-tapped: no tap of Space spun the reels"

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
}
# A window manager, started once the main window is open: it takes the
# window over.
start_wm() {
  openbox --sm-disable > "$work/openbox.log" 2>&1 &
  wm=$!
  helpers+=("$wm")
  sleep 2
}
stop_wm() {
  kill "$wm"
  wait "$wm" 2>/dev/null || true
  wm=""
}

# Under a window manager, maximised.
part_maximised() {
  start 1024x787
  start_wm
  wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  sleep 1
  measure_window
  [ "$win_w" -gt 1100 ] || fail "the window was not maximised (${win_w}x${win_h})"
  play maximised

  # Options > Emulator opened in the window restored to its first size, then
  # the window maximised again: the options window stays below the menu bar,
  # whose left-hand menus read as they did before.
  wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
  local until bar_moved
  until=$(step_until)
  while [ "$SECONDS" -lt "$until" ]; do
    measure_window
    [ "$win_w" -lt 1100 ] && break
    sleep 0.5
  done
  [ "$win_w" -lt 1100 ] || fail "the window was not restored (${win_w}x${win_h})"
  sleep 1
  dump maximised-10-restored
  PLAY_WINDOW_PIXELS=1 open_window maximised-11-options maximised-10-restored 20 \
    "${options_menu[@]}" "${emulator_options[@]}" 0 30 400 300
  wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  until=$(step_until)
  while [ "$SECONDS" -lt "$until" ]; do
    measure_window
    [ "$win_w" -gt 1100 ] && break
    sleep 0.5
  done
  [ "$win_w" -gt 1100 ] || fail "the window was not maximised again (${win_w}x${win_h})"
  sleep 2
  shot maximised-12-options-kept
  PLAY_WINDOW_PIXELS=1 settled maximised-12-options-kept 3 0 0 600 "$PLAY_BAR"
  bar_moved="$(PLAY_WINDOW_PIXELS=1 diff_of maximised-12-options-kept maximised-11-options \
    0 0 600 "$PLAY_BAR")"
  [ "$bar_moved" -lt 8 ] || fail "the options window covers the menu bar (difference $bar_moved)"
  stop
  stop_wm
}

# Full screen is a setting: the program's first start writes the settings,
# and the next starts in full screen.
set_full_screen() {
  local settings="$XDG_CONFIG_HOME/orvex/settings.ini"
  if [ ! -e "$settings" ]; then
    start 1024x787
    stop
  fi
  sed -i 's/^FullScreen=0/FullScreen=1/' "$settings"
  grep -q '^FullScreen=1' "$settings" || fail "no full-screen setting to change"
}

# In full screen under a window manager.
part_full_screen_wm() {
  set_full_screen
  start_wm
  start "$screen_size"
  play full-screen-wm
  stop
  stop_wm
}

# Without a window manager full screen must still cover the screen.
part_full_screen_bare() {
  set_full_screen
  start "$screen_size"
  play full-screen-bare
  stop
}

case "$part" in
  window) part_window ;;
  maximised) part_maximised ;;
  full-screen-wm) part_full_screen_wm ;;
  full-screen-bare) part_full_screen_bare ;;
  all)
    part_window
    part_maximised
    part_full_screen_wm
    part_full_screen_bare
    ;;
  *) fail "no part $part (window, maximised, full-screen-wm, full-screen-bare or all)" ;;
esac
echo "play: the $part play passed; screenshots in $artefacts"
