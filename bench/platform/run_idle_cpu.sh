#!/bin/bash
# Runs the idle benchmark of the SDL host on a virtual X display of its own.
# Usage: run_idle_cpu.sh BENCHMARK-BINARY [benchmark options]
set -u
bench=$1
shift
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 "$bench" "$@"
