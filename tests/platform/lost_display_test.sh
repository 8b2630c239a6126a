#!/bin/bash
# The X server goes away under the running program: it ends at once with a message and a
# non-zero exit code instead of hanging.
# Usage: lost_display_test.sh KORVANE
set -u
korvane=$(realpath "$1")
. "$(dirname "$0")/xvfb_lib.sh"
cd "$work" || exit 1

start_xvfb
"$korvane" >"$work/run.out" 2>"$work/run.err" &
pid=$!
started_pids+=("$pid")
await_window "$pid"
await_idle "$pid"
stop_xvfb
await_end "$pid" "$wait_limit" "after the X server ended, the program"
[ "$status" -ne 0 ] || fail "exit code 0 after the display was lost"
grep -q '^korvane: the connection to the display was lost$' "$work/run.err" ||
  fail "no message about the lost display"
echo PASS
