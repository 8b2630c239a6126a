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

# Every wait is for a condition; this many seconds without it are a fault. On an idle machine
# each step takes a fraction of a second, with every core busy a few.
wait_limit=30

# Microseconds since the epoch.
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# Runs the command, its output dropped, until it succeeds; returns 1 when it still fails after
# $wait_limit seconds.
await_true() {
  local deadline=$(($(now_us) + wait_limit * 1000000))
  until "$@" >/dev/null 2>&1; do
    [ "$(now_us)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Starts Xvfb on a display number it picks itself (other tests run theirs at the same time),
# with a screen of $1 (1280x1024 unless given), and points DISPLAY and SDL at it. Xvfb says
# the number once it listens; it never resets, for a reset when the last client leaves drops
# a program connecting at that moment. The display answers a client before this returns.
start_xvfb() {
  rm -f "$work/display"
  mkfifo "$work/display"
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  local number=
  read -r -t "$wait_limit" number <"$work/display" || true
  [ -n "$number" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
  export SDL_VIDEODRIVER=x11
  await_true xdotool getdisplaygeometry || fail "display $DISPLAY does not answer"
}

stop_xvfb() {
  kill -KILL "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# Waits for the Korvane window, mapped and named, and sets $window to its id. Given a process
# id $1, the window is that process's, and the wait fails at once when the process has ended.
await_window() {
  window=
  local deadline=$(($(now_us) + wait_limit * 1000000))
  while [ "$(now_us)" -lt "$deadline" ]; do
    window=$(xdotool search --all --onlyvisible ${1:+--pid "$1"} --name '^Korvane$' 2>/dev/null |
      head -n1 || true)
    [ -n "$window" ] && return 0
    if [ -n "${1:-}" ] && ! kill -0 "$1" 2>/dev/null; then fail "the program ended without a window"; fi
    sleep 0.05
  done
  fail "no Korvane window"
}

# Whether process $1 catches signal $2 (a name such as TERM).
catches() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((0x$mask >> ($(kill -l "$2") - 1)) & 1))
}

# Whether process $1 runs the program file $2 (a full path): a job started with & is a copy of
# the shell until it starts its program, with the shell's own signal handlers.
runs() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$2" ]; }

# Whether the main thread of process $1 sleeps.
sleeping() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = S ]; }

# Waits until process $1 is started and idle: it catches signal $2 (TERM unless given) and
# sleeps, as it does waiting for input.
await_idle() {
  await_true catches "$1" "${2:-TERM}" || fail "the program does not catch SIG${2:-TERM}"
  await_true sleeping "$1" || fail "the program never waits"
}

# Asks the window of process $2 to close as the close box does, with the x_close program $1:
# the request goes to the window found just before, and to the window found again should
# that one have gone meanwhile.
close_window() {
  local deadline=$(($(now_us) + wait_limit * 1000000)) code
  while [ "$(now_us)" -lt "$deadline" ]; do
    await_window "$2"
    code=0
    "$1" "$window" || code=$?
    [ "$code" -eq 0 ] && return 0
    [ "$code" -eq 3 ] || fail "x_close ended with $code"
  done
  fail "no window of the program took the close request"
}

# Starts the program $1 in the work directory with its output in korvane.out and korvane.err,
# waits for its window and for it to wait for input, and sets $korvane_pid, $window and $scale
# (window pixels a screen pixel).
start_korvane() {
  "$1" >"$work/korvane.out" 2>"$work/korvane.err" &
  korvane_pid=$!
  started_pids+=("$korvane_pid")
  await_window "$korvane_pid"
  await_idle "$korvane_pid"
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
  local deadline=$(($(now_us) + $2 * 1000000))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(now_us)" -lt "$deadline" ] || fail "${3:-the program} still runs after $2 s"
    sleep 0.05
  done
  status=0
  wait "$1" || status=$?
}
