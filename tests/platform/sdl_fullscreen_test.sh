#!/bin/bash
# Alt+Enter on a virtual X display, with or without a window manager: fullscreen covers the
# display, the picture stays whole and centred at the largest integer scale, the pointer maps
# to the right screen pixel, and a second Alt+Enter brings the window back as it was.
# Usage: sdl_fullscreen_test.sh PROBE X-GEOMETRY none|matchbox
set -u
probe=$1
x_geometry=$2
manager=$3
work=$(mktemp -d)
xvfb_pid=
wm_pid=
probe_pid=
# The program ends before its display does, so that it never sees the display go.
cleanup() {
  if [ -n "$probe_pid" ]; then
    kill "$probe_pid" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$probe_pid" 2>/dev/null
  fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($manager): $*"
  echo "--- probe output"; cat "$work/out" 2>/dev/null
  echo "--- probe errors"; cat "$work/err" 2>/dev/null
  exit 1
}

# A display larger than the window at scale 2, so that fullscreen has margins on every side.
screen_w=1400
screen_h=1100
Xvfb -displayfd 3 -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if [ "$manager" = matchbox ]; then
  matchbox-window-manager >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
fi

"$probe" >"$work/out" 2>"$work/err" &
probe_pid=$!
await() {
  for _ in $(seq 100); do grep -q -- "$1" "$work/out" && return 0; sleep 0.1; done
  fail "no line '$1' (pointer: $(xdotool getmouselocation))"
}
await '^window '
window=$(xdotool search --name '^Korvane$' | head -n1)
[ -n "$window" ] || fail "no window named Korvane"

# Sets gx gy gw gh to the window's place and size on the display.
geometry() {
  read -r gx gy gw gh < <("$x_geometry" "$window") || fail "no geometry of the window"
}
# Waits until the window's geometry is no longer "$1".
await_change() {
  for _ in $(seq 50); do
    geometry
    [ "$gx $gy $gw $gh" != "$1" ] && { sleep 0.5; geometry; return 0; }
    sleep 0.1
  done
  fail "the window stayed at $1"
}
colour() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1
}

# Checks the picture at the draw rectangle of the window's size, and the pointer on it. The
# window's own contents are read (a window reaching off the display cannot be), and positions
# are taken inside it: a window manager's frame offsets the window.
check_picture() {
  local what=$1 px=$2 py=$3
  local s=$((gw / 640 < gh / 480 ? gw / 640 : gh / 480))
  [ "$s" -ge 1 ] || fail "$what: window of $gw x $gh"
  local ox=$(((gw - 640 * s) / 2)) oy=$(((gh - 480 * s) / 2))
  import -window "$window" "$work/shot.png" || fail "$what: the window cannot be read"
  local spot
  for spot in "0 0 #55FF55" "1 1 #55FF55" "639 479 #FF55FF" "638 478 #FF55FF" "100 50 #FFFF55" \
              "139 79 #FFFF55" "605 405 #AA0000" "5 5 #000000"; do
    read -r x y want <<<"$spot"
    local got
    got=$(colour $((ox + x * s)) $((oy + y * s)))
    [ "$got" = "$want" ] || fail "$what: pixel ($x, $y) is $got, not $want (window $gx $gy $gw $gh)"
    got=$(colour $((ox + x * s + s - 1)) $((oy + y * s + s - 1)))
    [ "$got" = "$want" ] || fail "$what: the block of ($x, $y) is not all $want"
  done
  if [ "$ox" -gt 0 ]; then
    [ "$(colour $((ox - 1)) $((oy + 10)))" = "#000000" ] || fail "$what: the left border is not black"
  fi
  xdotool mousemove --window "$window" $((ox + px * s + s / 2)) $((oy + py * s + s / 2))
  await "^pointer $px $py\$"
}

geometry
windowed="$gx $gy $gw $gh"
check_picture windowed 200 100

xdotool key alt+Return
await_change "$windowed"
[ "$gx $gy $gw $gh" = "0 0 $screen_w $screen_h" ] || fail "fullscreen window at $gx $gy $gw $gh"
check_picture fullscreen 201 101
# The largest integer scale of the display, centred.
[ $((gw / 640 < gh / 480 ? gw / 640 : gh / 480)) -eq 2 ] || fail "fullscreen scale"

xdotool key alt+Return
await_change "0 0 $screen_w $screen_h"
[ "$gx $gy $gw $gh" = "$windowed" ] || fail "back from fullscreen at $gx $gy $gw $gh, not $windowed"
check_picture "windowed again" 202 102
echo "PASS ($manager)"
