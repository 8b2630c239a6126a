#!/bin/bash
# Without a display the program does not run invisibly: whether SDL falls back to a video
# driver that shows nothing or the environment names one, the graphics start fails at once
# with its message, and standard error says what is missing.
# Usage: no_display_test.sh KORVANE
set -u
korvane=$(realpath "$1")
. "$(dirname "$0")/xvfb_lib.sh"
cd "$work" || exit 1

for driver in "" dummy offscreen; do
  what="SDL_VIDEODRIVER='$driver'"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${driver:+SDL_VIDEODRIVER=$driver} "$korvane" \
    >"$work/run.out" 2>"$work/run.err" &
  pid=$!
  started_pids+=("$pid")
  await_end "$pid" "$wait_limit" "with $what, the program"
  [ "$status" -eq 1 ] || fail "$what: exit code $status, not 1"
  [ "$(cat "$work/run.out")" = "Graphics hardware not detected" ] || fail "$what: standard output"
  grep -q '^korvane: no display found.*set DISPLAY or WAYLAND_DISPLAY' "$work/run.err" ||
    fail "$what: standard error does not say what is missing"
  [ "$(grep -c '^korvane:' "$work/run.err")" -eq 1 ] || fail "$what: more than one line of ours"
done
echo PASS
