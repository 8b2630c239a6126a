#!/bin/bash
# Korvane beside a bare SDL program that presents the same 640 x 480 frames at the same scale
# through the window surface, each on a virtual X display without a window manager: the CPU
# taken while the pointer moves 50 times a second, the resident memory, the time to the first
# frame, and the wake-ups a second over every thread while nothing happens. Then Korvane
# alone, side by side in one process: the CPU while a window is dragged by its title bar against
# the pointer moving over the same path, step for step.
# Usage: run_present_bench.sh KORVANE BARE FIRST-FRAME [ROUNDS]
set -u
korvane=$(realpath "$1")
bare=$(realpath "$2")
first_frame=$(realpath "$3")
rounds=${4:-5}
move_seconds=10
idle_seconds=20
work=$(mktemp -d)
xvfb_pid=
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A black root window, so that a window's first frame is told from what lay under it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
cd "$work" || exit 1

# CPU nanoseconds of every thread of a process, and the context switches of every thread.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {s += $2} END {printf "%d", s}'
}

# One xdotool run moves the pointer on a circle inside the picture, 50 times a second.
moves=()
for i in $(seq 0 $((move_seconds * 50 - 1))); do
  read -r x y < <(awk -v i="$i" 'BEGIN {a = i * 0.13; printf "%d %d", 640 + 300 * cos(a), 512 + 200 * sin(a)}')
  moves+=(mousemove "$x" "$y" sleep 0.02)
done

# The drag's path from the parameter window's title bar (screen pixel 160, 12 at scale 2 in a
# window centred at y 32), down and back on an ellipse, as many steps as the moves above.
grab_x=320
grab_y=56
path=()
for i in $(seq 0 $((move_seconds * 50 - 1))); do
  read -r x y < <(awk -v i="$i" -v gx=$grab_x -v gy=$grab_y \
    'BEGIN {a = i * 0.13; printf "%d %d", gx + 250 * sin(a), gy + 150 * (1 - cos(a))}')
  path+=(mousemove "$x" "$y" sleep 0.02)
done

# Starts a program (the screen pixel 300, 120 is lit in both first frames) and sets pid and
# first_ms.
launch() {
  read -r first_ms pid < <("$first_frame" 300 120 "$@")
  [ -n "$pid" ] || { echo "$1 showed no first frame" >&2; exit 1; }
  sleep 1
}
finish() {
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  pid=
}

# Appends "first_ms cpu_percent rss_kib" of one round to the file $1.
round() {
  local out=$1
  shift
  launch "$@"
  local c0 t0 c1 t1
  c0=$(cpu_ns "$pid")
  t0=$(date +%s%N)
  xdotool "${moves[@]}"
  c1=$(cpu_ns "$pid")
  t1=$(date +%s%N)
  local rss
  rss=$(awk '/VmRSS/ {print $2}' /proc/"$pid"/status)
  echo "$first_ms $(awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN {printf "%.3f", 100 * c / t}') $rss" >>"$out"
  finish
}

# The CPU percent of a core that the path takes, the pointer only moving, the process $pid.
path_cpu() {
  local c0 t0 c1 t1
  c0=$(cpu_ns "$pid")
  t0=$(date +%s%N)
  xdotool "${path[@]}"
  c1=$(cpu_ns "$pid")
  t1=$(date +%s%N)
  awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN {printf "%.3f", 100 * c / t}'
}

# Appends "drag_cpu_percent move_cpu_percent" of one Korvane to the file $1: the path moved
# over, then dragged along with the left button held from the grab point.
drag_round() {
  launch "$korvane"
  local moving dragging
  moving=$(path_cpu)
  xdotool mousemove $grab_x $grab_y sleep 0.2 mousedown 1 sleep 0.2
  dragging=$(path_cpu)
  xdotool mousemove $grab_x $grab_y sleep 0.2 mouseup 1
  echo "$dragging $moving" >>"$1"
  finish
}

# The wake-ups a second of every thread with the window still.
idle() {
  launch "$@"
  sleep 2
  local s0 s1
  s0=$(switches "$pid")
  sleep "$idle_seconds"
  s1=$(switches "$pid")
  awk -v n=$((s1 - s0)) -v t="$idle_seconds" 'BEGIN {printf "%.2f", n / t}'
  finish
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column_of() { awk -v c="$2" '{print $c}' "$1" | median; }

for r in $(seq "$rounds"); do
  round "$work/ours" "$korvane"
  round "$work/bare" "$bare"
  drag_round "$work/drag"
  echo "round $r: Korvane $(tail -n1 "$work/ours"), bare $(tail -n1 "$work/bare") (first ms, cpu %, rss KiB);" \
    "Korvane dragging, moving $(tail -n1 "$work/drag") (cpu %)" >&2
done
idle_ours=$(idle "$korvane")
idle_bare=$(idle "$bare")

# The median of the ratios of the rounds, each taken side by side, beside the medians.
paired_ratio() { paste "$work/ours" "$work/bare" | awk -v c="$1" -v n="$2" '{print $c / $(c + n)}' | median; }
row() {  # name ours bare paired-ratio goal
  awk -v n="$1" -v a="$2" -v b="$3" -v r="$4" -v g="$5" \
    'BEGIN {printf "%-34s %9.2f %9.2f %7s %7s %7s\n", n, a, b, (b > 0 ? sprintf("%.2f", a / b) : "-"), r, g}'
}
printf '%-34s %9s %9s %7s %7s %7s\n' "median of $rounds rounds" Korvane bare ratio paired goal
row "cpu % of a core, pointer moving" "$(column_of "$work/ours" 2)" "$(column_of "$work/bare" 2)" \
  "$(paired_ratio 2 3 | awk '{printf "%.2f", $1}')" "<= 1.2"
row "resident memory, MiB" "$(column_of "$work/ours" 3 | awk '{print $1 / 1024}')" \
  "$(column_of "$work/bare" 3 | awk '{print $1 / 1024}')" "$(paired_ratio 3 3 | awk '{printf "%.2f", $1}')" "<= 1.3"
row "first frame, ms" "$(column_of "$work/ours" 1)" "$(column_of "$work/bare" 1)" \
  "$(paired_ratio 1 3 | awk '{printf "%.2f", $1}')" "<= 1.2"
row "idle wake-ups a second (${idle_seconds} s)" "$idle_ours" "$idle_bare" "-" "0"
printf '%-34s %9s %9s %7s %7s %7s\n' "Korvane, median of $rounds rounds" dragging moving ratio paired goal
row "cpu % of a core, the same path" "$(column_of "$work/drag" 1)" "$(column_of "$work/drag" 2)" \
  "$(awk '{print $1 / $2}' "$work/drag" | median | awk '{printf "%.2f", $1}')" "<= 2"
