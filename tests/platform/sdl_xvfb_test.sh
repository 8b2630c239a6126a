#!/bin/bash
# Opens the SDL window on a virtual X display of its own, checks pixels of a screenshot and
# drives the program with xdotool as a user would, then closes the window as the close box
# does. Usage: sdl_xvfb_test.sh PROBE X-CLOSE
set -u
probe=$1
x_close=$2
. "$(dirname "$0")/xvfb_lib.sh"
# The screen holds the window at scale 2, so that the scaling is seen.
start_xvfb
# The host scales by whole pixels whatever the environment asks of SDL.
export SDL_RENDER_SCALE_QUALITY=linear

"$probe" >"$work/probe.out" 2>"$work/probe.err" &
probe_pid=$!
started_pids+=("$probe_pid")

# Waits until the probe has written a line matching the pattern.
await() { await_true grep -q -- "$1" "$work/probe.out" || fail "no line '$1'"; }

await '^window '
read -r _ wx wy scale < <(grep '^window ' "$work/probe.out")
[ "$scale" -eq 2 ] || fail "scale $scale, not 2"

# The colour of a screen pixel of the program in the root window's screenshot.
import -window root "$work/shot.png" || fail "import"
pixel() {
  convert "$work/shot.png" -crop "1x1+$((wx + $1 * scale))+$((wy + $2 * scale))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n1
}
[ "$(pixel 120 60)" = "#FFFF55" ] || fail "pixel (120, 60) is $(pixel 120 60), not yellow"
[ "$(pixel 605 405)" = "#AA0000" ] || fail "pixel (605, 405) is $(pixel 605 405), not red"
[ "$(pixel 5 5)" = "#000000" ] || fail "pixel (5, 5) is $(pixel 5 5), not black"
# Nearest-neighbour: every window pixel of a screen pixel at the yellow block's corners has
# the screen pixel's own colour, nothing blended with its neighbours.
block() {
  convert "$work/shot.png" -crop "${scale}x${scale}+$((wx + $1 * scale))+$((wy + $2 * scale))" \
    -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' '
}
for corner in "100 50 #FFFF55" "99 50 #000000" "100 49 #000000" "139 79 #FFFF55" "140 79 #000000" \
              "139 80 #000000"; do
  read -r x y colour <<<"$corner"
  [ "$(block "$x" "$y")" = "$colour " ] || fail "pixel ($x, $y) shows $(block "$x" "$y"), not $colour"
done

# Input as a user gives it.
xdotool mousemove $((wx + 200 * scale)) $((wy + 100 * scale))
await '^pointer 200 100$'
xdotool click 1
await '^buttons 1$'
await '^buttons 0$'
xdotool type a
await '^key 97 30$'
xdotool key Left
await '^key 0 75$'
xdotool key ctrl+Left
await '^key 0 115$'

# The program moves the pointer: the system pointer follows.
xdotool key w
await '^warped$'
pointer_warped() {
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" -eq $((wx + 500 * scale + scale / 2)) ] && [ "$Y" -eq $((wy + 300 * scale + scale / 2)) ]
}
await_true pointer_warped || fail "pointer at $X, $Y after the warp"

# Nothing happening, the program sleeps: no thread of it wakes up (a poll with a timeout
# would wake it 20 times a second).
switches() { cat /proc/"$probe_pid"/task/*/status | awk '/ctxt_switches/ {s += $2} END {print s}'; }
sleep 0.5
before=$(switches)
sleep 2
after=$(switches)
[ $((after - before)) -le 2 ] || fail "$((after - before)) wake-ups in 2 s with nothing happening"

# The close box ends the program with exit code 0.
close_window "$x_close" "$probe_pid"
await_end "$probe_pid" "$wait_limit" "after the close box, the program"
started_pids=()
[ "$status" -eq 0 ] || fail "the program ended with $status after the close box"
grep -q '^bye$' "$work/probe.out" && fail "the program ended by itself, not by the close box"
echo "PASS"
