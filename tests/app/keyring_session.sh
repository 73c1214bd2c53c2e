#!/usr/bin/env bash
# Runs the keyring test as a desktop user meets it: a session bus of its own
# and a Secret Service on it (gnome-keyring-daemon with an unlocked login
# collection, started here), then the test program twice, as two starts of
# the program: the first saves the password, the second reads it back. The
# password is made up here and must not appear in any log. Exits 77 (a
# skip) only when the bus or the Secret Service cannot be started at all.
set -euo pipefail
test_exe="$1"

if [ -z "${ORVEX_KEYRING_BUS:-}" ]; then
  for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "keyring test skipped: $tool is not installed"; exit 77; }
  done
  export ORVEX_KEYRING_BUS=1
  # The bus ends with this script's second run, and the daemon with the bus.
  exec dbus-run-session -- bash "$0" "$@"
fi

work="$(mktemp -d)"
daemon=""
cleanup() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null || true
    # The daemon is not our child: wait until it is gone before its folder goes.
    for _ in $(seq 1 50); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_DATA_HOME="$HOME/data" XDG_CONFIG_HOME="$HOME/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

bus() { dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "$@"; }

# --unlock makes the login collection with this password, unlocked, and
# makes it the default one.
printf '%s' "orvex-keyring-test" |
  gnome-keyring-daemon --unlock --components=secrets > "$work/daemon.log" 2>&1 ||
  { cat "$work/daemon.log"; echo "keyring test skipped: the keyring daemon did not start"; exit 77; }
for _ in $(seq 1 100); do
  bus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q "boolean true" && break
  sleep 0.1
done
owner="$(bus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
  2>/dev/null | sed -n 's/.*uint32 \([0-9]*\).*/\1/p')"
[ -n "$owner" ] ||
  { cat "$work/daemon.log"; echo "keyring test skipped: no Secret Service on the bus"; exit 77; }
daemon="$owner"

export ORVEX_KEYRING_TEST_PASSWORD="pw-$RANDOM-$RANDOM-$$"
export ORVEX_KEYRING_TEST_FOLDER="$work/orvex"
mkdir -p "$ORVEX_KEYRING_TEST_FOLDER"
status=0
for start in FirstStartSavesThePassword SecondStartReadsItBack UntickingSaveForgetsIt; do
  "$test_exe" --gtest_filter="Keyring.$start" > "$work/$start.log" 2>&1 || status=1
  cat "$work/$start.log"
  grep -q "\[  SKIPPED \]" "$work/$start.log" && { echo "Keyring.$start was skipped"; status=1; }
done
if grep -rl -- "$ORVEX_KEYRING_TEST_PASSWORD" "$work"/*.log "$ORVEX_KEYRING_TEST_FOLDER"; then
  echo "the password appears in the files above"
  status=1
fi
exit "$status"
