# Sourced by the tests of the real program under virtual X displays of their own: a work
# directory, Xvfb started and stopped, and waits for windows and for the end of a process.
# Everything started here is killed when the test ends, whatever state it is in. It serves
# scripts run with set -e too: no command of its own fails where that would end them.
work=$(mktemp -d)
xvfb_pid=
started_pids=()
cleanup() {
  for pid in "${started_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill -KILL "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } || true; done
  exit 1
}

# In a sanitizer build: the X and D-Bus libraries keep blocks to the end that are not ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export SDL_AUDIODRIVER=dummy

# Starts Xvfb on a display number it picks itself (other tests run theirs at the same time)
# and points DISPLAY and SDL at it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  export SDL_VIDEODRIVER=x11
}

stop_xvfb() {
  kill -KILL "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# Waits for the visible Korvane window and sets $window to its id.
await_window() {
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Korvane$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  fail "no Korvane window"
}

# Starts the program $1 in the work directory with its output in korvane.out and korvane.err,
# waits for its window and sets $korvane_pid, $window and $scale (window pixels a screen pixel).
start_korvane() {
  "$1" >"$work/korvane.out" 2>"$work/korvane.err" &
  korvane_pid=$!
  started_pids+=("$korvane_pid")
  await_window
  eval "$(xdotool getwindowgeometry --shell "$window")"
  scale=$((WIDTH / 640))
  [ "$scale" -ge 1 ] || fail "window of width $WIDTH"
}

# Moves the pointer to pixel ($1, $2) of the 640 x 480 screen: the middle of its block.
point_at() {
  xdotool mousemove --window "$window" $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2))
}

# Waits up to $2 seconds for process $1 to end and sets $status to its exit code; fails when
# it is still running then.
await_end() {
  local steps=$(($2 * 20))
  for _ in $(seq "$steps"); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$1" 2>/dev/null && fail "${3:-the program} still runs after $2 s"
  status=0
  wait "$1" || status=$?
}
