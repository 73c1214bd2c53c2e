#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 1280 x 1024).
#
# The display number is chosen away from the numbers other virtual displays
# start at (99 upward), and one is taken as busy when its lock file, its
# socket file or its abstract socket exists. The abstract socket matters on
# machines whose containers share a network: another container's server on
# the same number is invisible in our /tmp, yet X clients try the abstract
# socket first and would reach that server, which refuses them.
set -euo pipefail

busy() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

number=$((200 + RANDOM % 600))
while busy "$number"; do number=$((number + 1)); done
# -a after -n: should the server still fail to start, xvfb-run tries the
# next free number. -noreset keeps the server as it is between programs.
exec xvfb-run -n "$number" -a -s "-screen 0 1280x1024x24 -noreset" "$@"
