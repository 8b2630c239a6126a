# Steps of the real-window tests that drive the "Table" window, sourced after xvfb_lib.sh and
# start_korvane.

# Presses button $3 at pixel ($1, $2) of the screen.
click() {
  point_at "$1" "$2"
  sleep 0.2
  xdotool click "$3"
  sleep 0.3
}
# Selects field $1 (0: largest k, 1: l - k, 2: m - l) of the "Table" window and types $2,
# ended by Enter.
type_into() {
  click 214 $((140 + 15 * $1)) 1
  xdotool type --delay 50 "$2"
  xdotool key Return
  sleep 0.3
}
# Opens the "Table" window and starts a table of eight hundred million lines, about a hundred
# gigabytes: written on every core, it still runs for minutes after the steps that stop it.
start_big_table() {
  click 175 10 3   # "Options" on the parameter window's title bar
  click 183 52 1   # "Write table": the table window
  type_into 0 20000
  type_into 1 399
  type_into 2 399
  click 74 200 1   # "Write table"
}
# A table being written: its temporary file has lines.
writing() { [ -n "$(find . -maxdepth 1 -name '.kvr.klm-*' -size +0)" ]; }
