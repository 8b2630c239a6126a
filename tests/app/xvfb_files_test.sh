#!/usr/bin/env bash
# The real program where its files meet the system's limits and endings: a command and the
# window program under a file-size limit (a failed write, not the end of the program), and a
# design table ended part way by a signal and by the loss of the display, neither of which
# leaves the hidden temporary behind.
# Usage: xvfb_files_test.sh path/to/korvane path/to/x_close
set -euo pipefail
korvane=$(realpath "$1")
x_close=$(realpath "$2")
. "$(dirname "$0")/../platform/xvfb_lib.sh"
. "$(dirname "$0")/xvfb_table_lib.sh"
cd "$work"
ulimit -S -c 0  # SIGABRT below leaves no core file

no_temporary() {
  if ls -A | grep -q '^\.kvr\.klm-'; then fail "a temporary file was left $1: $(ls -lA)"; fi
}

# ---- A command's output past the limit: a refusal with its reason, exit status 2.
printf '%s\r\n' ' 1.00000000000000E-0001' ' 1.00000000000000E-0004' ' 1.00000000000000E-0008' \
  ' 1.00000000000000E+0001' ' 1.00000000000000E-0003' ' 1.00000000000000E-0010' \
  ' 1.00000000000000E+0002' ' 2.17000000000000E-0002' ' 4.40000000000000E-0011' \
  ' 5.00000000000000E-0001' >v.kvr
status=0
(ulimit -S -f 16 && exec "$korvane" waveforms v.kvr --samples 100000 >rows.csv 2>command.err) ||
  status=$?
[ "$status" -eq 2 ] || fail "korvane waveforms past the file-size limit: exit code $status"
[ "$(wc -l <command.err)" -eq 1 ] && grep -q 'File too large' command.err ||
  fail "korvane waveforms past the file-size limit: $(cat command.err)"
rm rows.csv command.err

# The table's temporary holds a megabyte.
grown_temporary() { [ -n "$(find . -maxdepth 1 -name '.kvr.klm-*' -size +1M)" ]; }
# Saves the message log as kvr.msg ("save messages" of the "Messages:" menu) and finds the
# failed write of the table there.
logged_failed_table() {
  rm -f kvr.msg
  click 450 200 3
  click 458 226 1
  await_true test -f kvr.msg &&
    grep -q '^File kvr.klm: write failed, error 27 (File too large)'$'\r''$' kvr.msg
}

start_xvfb

# ---- The window program past the limit: the table fails, the program goes on.
ulimit -S -f 64
start_korvane "$korvane"
ulimit -S -f "$(ulimit -H -f)"
start_big_table
await_true logged_failed_table || fail "no failed write in the log: $(cat kvr.msg 2>/dev/null)"
if ! kill -0 "$korvane_pid" 2>/dev/null; then
  status=0
  wait "$korvane_pid" || status=$?
  fail "past the file-size limit the program ended with exit code $status"
fi
[ -e kvr.klm ] && fail "a failed table left kvr.klm"
no_temporary "by a table past the file-size limit"
close_window "$x_close" "$korvane_pid"
await_end "$korvane_pid" "$wait_limit" "after the close box, the program"
started_pids=()
[ "$status" -eq 0 ] || fail "exit code $status after the close box"

# ---- A signal that ends the program while the table is written.
start_korvane "$korvane"
start_big_table
await_true grown_temporary || fail "no temporary of the table grows: $(ls -lA)"
kill -ABRT "$korvane_pid"
await_end "$korvane_pid" "$wait_limit" "after SIGABRT, the program"
started_pids=()
[ "$status" -eq $((128 + 6)) ] || fail "exit code $status after SIGABRT"
no_temporary "by SIGABRT"

# ---- The display lost while the table is written.
start_korvane "$korvane"
start_big_table
await_true grown_temporary || fail "no temporary of the table grows: $(ls -lA)"
stop_xvfb
await_end "$korvane_pid" "$wait_limit" "after the X server ended, the program"
started_pids=()
[ "$status" -eq 1 ] || fail "exit code $status after the display was lost"
grep -q '^korvane: the connection to the display was lost$' "$work/korvane.err" ||
  fail "no message about the lost display"
no_temporary "by the lost display"
[ -e kvr.klm ] && fail "an unfinished table took the place of kvr.klm"
echo "xvfb_files_test: passed"
