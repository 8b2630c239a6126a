#!/usr/bin/env bash
# The real program in an X server, driven as a user would: start Korvane, click "Save", check
# the files, choose "Exit" from the right-button menu and expect exit code 0.
# Usage: xvfb_test.sh path/to/korvane
set -euo pipefail
korvane=$(realpath "$1")
. "$(dirname "$0")/../platform/xvfb_lib.sh"
start_xvfb

cd "$work"
start_korvane "$korvane"

# Clicks at a pixel of the 640 x 480 screen, the middle of its block in the window.
click() {
  point_at "$1" "$2"
  sleep 0.3
  xdotool click "$3"
  sleep 0.3
}

click 15 222 1  # "Save"
extensions="kvr d n1 n2 n3 n4 n5 n6 val"
saved() { for extension in $extensions; do [ -f "kvr.$extension" ] || return 1; done; }
await_true saved || true
for extension in $extensions; do
  [ -f "kvr.$extension" ] || fail "kvr.$extension was not written"
done
printf '%s\r\n' 6 ' 1.00000000000000E+0000' ' 1.06143602334840E-0002' ' 5.05415569669078E+0000' \
  ' 3.11419672459042E-0002' ' 6.71686491848157E+0000' ' 1.24209782245080E-0002' \
  ' 1.00000000000000E+0000' ' 1.00000000000000E+0000' ' 1.55180705167895E+0006' >expected.d
cmp -s kvr.d expected.d || fail "kvr.d differs from the expected denominator"

click 175 10 3   # the parameter window's title bar: "Options"
click 183 92 1   # its ninth item, "Exit"
await_end "$korvane_pid" "$wait_limit" "after Exit, Korvane"
started_pids=()
[ "$status" -eq 0 ] || fail "exit code $status"
echo "xvfb_test: passed"
