#!/bin/bash
# Alt+Enter on a virtual X display, with or without a window manager: fullscreen covers the
# display, the picture stays whole and centred at the largest integer scale, the pointer maps
# to the right screen pixel, and a second Alt+Enter brings the window back as it was.
# Usage: sdl_fullscreen_test.sh PROBE X-GEOMETRY none|matchbox
set -u
probe=$1
x_geometry=$2
manager=$3
. "$(dirname "$0")/xvfb_lib.sh"
# A display larger than the window at scale 2, so that fullscreen has margins on every side.
screen_w=1400
screen_h=1100
start_xvfb ${screen_w}x${screen_h}

if [ "$manager" = matchbox ]; then
  matchbox-window-manager >"$work/wm.log" 2>&1 &
  started_pids+=($!)
  # Its check window says that it manages the screen.
  await_true xdotool search --name '^matchbox$' || fail "the window manager did not start"
fi

"$probe" >"$work/probe.out" 2>"$work/probe.err" &
probe_pid=$!
started_pids=("$probe_pid" "${started_pids[@]}")  # ended before the manager
await() {
  await_true grep -q -- "$1" "$work/probe.out" ||
    fail "no line '$1' (pointer: $(xdotool getmouselocation))"
}
await '^window '
await_window "$probe_pid"

# Sets gx gy gw gh to the window's place and size on the display.
geometry() { read -r gx gy gw gh < <("$x_geometry" "$window"); }
at() { geometry && [ "$gx $gy $gw $gh" = "$1" ]; }
# Waits until the window's place and size are "$1"; fails with what $2 says it is otherwise.
await_geometry() { await_true at "$1" || fail "$2 at $gx $gy $gw $gh, not $1"; }
colour() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1
}

# Whether the picture is whole at the draw rectangle of the window's size, scale $s and offset
# $ox $oy; sets $fault to what is not. The window's own contents are read (a window reaching
# off the display cannot be), and positions are taken inside it: a window manager's frame
# offsets the window.
picture_right() {
  import -window "$window" "$work/shot.png" || { fault="the window cannot be read"; return 1; }
  local spot x y want got
  for spot in "0 0 #55FF55" "1 1 #55FF55" "639 479 #FF55FF" "638 478 #FF55FF" "100 50 #FFFF55" \
              "139 79 #FFFF55" "605 405 #AA0000" "5 5 #000000"; do
    read -r x y want <<<"$spot"
    got=$(colour $((ox + x * s)) $((oy + y * s)))
    [ "$got" = "$want" ] || { fault="pixel ($x, $y) is $got, not $want (window $gx $gy $gw $gh)"; return 1; }
    got=$(colour $((ox + x * s + s - 1)) $((oy + y * s + s - 1)))
    [ "$got" = "$want" ] || { fault="the block of ($x, $y) is not all $want"; return 1; }
  done
  if [ "$ox" -gt 0 ] && [ "$(colour $((ox - 1)) $((oy + 10)))" != "#000000" ]; then
    fault="the left border is not black"
    return 1
  fi
}

# Waits for the picture of the window's size, then checks the pointer on it at ($2, $3).
check_picture() {
  local what=$1 px=$2 py=$3
  s=$((gw / 640 < gh / 480 ? gw / 640 : gh / 480))
  [ "$s" -ge 1 ] || fail "$what: window of $gw x $gh"
  ox=$(((gw - 640 * s) / 2)) oy=$(((gh - 480 * s) / 2))
  fault=
  await_true picture_right || fail "$what: $fault"
  xdotool mousemove --window "$window" $((ox + px * s + s / 2)) $((oy + py * s + s / 2))
  await "^pointer $px $py\$"
}

geometry || fail "no geometry of the window"
windowed="$gx $gy $gw $gh"
check_picture windowed 200 100

xdotool key alt+Return
await_geometry "0 0 $screen_w $screen_h" "fullscreen window"
check_picture fullscreen 201 101
# The largest integer scale of the display, centred.
[ "$s" -eq 2 ] || fail "fullscreen scale"

xdotool key alt+Return
await_geometry "$windowed" "back from fullscreen"
check_picture "windowed again" 202 102
echo "PASS ($manager)"
