#!/bin/bash
# SIGTERM, SIGINT and SIGHUP end the program at its next poll with exit code 0, as the close
# box does: the real program idle in its window, and the scenario runner in a long scenario.
# Usage: quit_signals_test.sh KORVANE KORVANE-SCENARIO
set -u
korvane=$(realpath "$1")
runner=$(realpath "$2")
. "$(dirname "$0")/xvfb_lib.sh"
cd "$work" || exit 1

# A shell starts background jobs with SIGINT ignored; the user's terminal does not.
run() { env --default-signal=INT,TERM,HUP "$@" >"$work/run.out" 2>"$work/run.err" & }

start_xvfb
for signal in TERM INT HUP; do
  run "$korvane"
  pid=$!
  started_pids+=("$pid")
  await_window "$pid"
  await_idle "$pid" "$signal"
  kill -s "$signal" "$pid"
  await_end "$pid" "$wait_limit" "after SIG$signal, the program"
  [ "$status" -eq 0 ] || fail "SIG$signal: exit code $status, not 0"
done

# Polls without input for minutes, far beyond any wait here: it ends only by the signal.
for _ in $(seq 300); do echo 'idle 100000000'; done >"$work/long.txt"
for signal in TERM INT HUP; do
  run "$runner" "$work/long.txt"
  pid=$!
  started_pids+=("$pid")
  await_true runs "$pid" "$runner" || fail "the scenario runner did not start"
  await_true catches "$pid" "$signal" || fail "the scenario runner does not catch SIG$signal"
  kill -0 "$pid" 2>/dev/null || fail "the scenario ended before SIG$signal"
  kill -s "$signal" "$pid"
  await_end "$pid" "$wait_limit" "after SIG$signal, the scenario runner"
  [ "$status" -eq 0 ] || fail "scenario runner, SIG$signal: exit code $status, not 0"
done
echo PASS
