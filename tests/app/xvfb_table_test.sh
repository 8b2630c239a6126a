#!/usr/bin/env bash
# The real program in an X server with a design table of 800 million lines: Esc stops it at a
# line boundary, a second table is stopped by a second press of "Write table", and a third by
# the window's close box, which then ends the program with exit code 0.
# Usage: xvfb_table_test.sh path/to/korvane path/to/x_close
set -euo pipefail
korvane=$(realpath "$1")
x_close=$(realpath "$2")
. "$(dirname "$0")/../platform/xvfb_lib.sh"
. "$(dirname "$0")/xvfb_table_lib.sh"
start_xvfb

cd "$work"
start_korvane "$korvane"

# The table file holds complete design lines only, and not the closing gain line.
check_stopped_table() {
  [ -f kvr.klm ] || fail "no table file"
  local lines ends
  lines=$(tr -cd '\n' <kvr.klm | wc -c)
  ends=$(grep -c $'us\r$' kvr.klm || true)
  [ "$lines" -gt 0 ] && [ "$lines" -lt 800000000 ] || fail "$lines lines"
  [ "$ends" -eq "$lines" ] || fail "$ends complete lines of $lines"
  [ "$(tail -c 1 kvr.klm | od -An -c | tr -d ' ')" = '\n' ] || fail "the file ends inside a line"
  grep -q 'Voltage gain' kvr.klm && fail "a stopped table has the gain line"
  return 0
}
# Waits for the stopped table's file.
await_table() { await_true test -f kvr.klm || fail "no table file"; }

start_big_table
await_true writing || fail "no table is written"
xdotool key Escape
await_table
kill -0 "$korvane_pid" 2>/dev/null || fail "Korvane ended"
check_stopped_table
first=$(wc -c <kvr.klm)
sleep 0.5
[ "$(wc -c <kvr.klm)" -eq "$first" ] || fail "the table went on after Esc"

rm kvr.klm
click 74 200 1   # a new table ...
await_true writing || fail "no second table is written"
click 74 200 1   # ... stopped by a second press
await_table
check_stopped_table
second=$(wc -c <kvr.klm)
sleep 0.5
[ "$(wc -c <kvr.klm)" -eq "$second" ] || fail "the table went on after the second press"
ls -A | grep -q '^\.kvr\.klm-' && fail "the second press started a new table"

rm kvr.klm
click 74 200 1   # a third table, stopped by the close box
await_true writing || fail "no third table is written"
close_window "$x_close" "$korvane_pid"
await_end "$korvane_pid" "$wait_limit" "after the close box, Korvane"
started_pids=()
[ "$status" -eq 0 ] || fail "exit code $status"
check_stopped_table
ls -A | grep -q '^\.kvr\.klm-' && fail "a temporary file was left"
echo "xvfb_table_test: passed"
