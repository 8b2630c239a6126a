#!/bin/bash
# Dead keys of French and German keyboards in the real window: a dead key and a letter type
# the composed letter alone, a dead key and a space (or the dead key twice) the accent itself,
# each as its Latin-1 byte. The text goes into "Title for files" and "Save" writes files of
# that name.
# Usage: dead_keys_test.sh KORVANE
set -u
korvane=$(realpath "$1")
. "$(dirname "$0")/xvfb_lib.sh"
cd "$work" || exit 1
# The compose sequences of the dead keys are those of the locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# Clicks at a pixel of the 640 x 480 screen, the middle of its block in the window.
click() {
  point_at "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.2
}

# Switches to keyboard layout $1, types the keys $2 (xdotool key names) into "Title for
# files", saves, and expects the values file $3.kvr.
check() {
  setxkbmap -display "$DISPLAY" "$1" || fail "setxkbmap $1"
  sleep 0.3
  click 185 191  # "Title for files"
  xdotool key --delay 50 $2 Return
  click 15 221   # "Save"
  await_true test -f "$3.val"  # written after $3.kvr
  [ -f "$3.kvr" ] || fail "layout $1, keys '$2': files $(ls | od -c), not $(printf '%s' "$3" | od -c | head -n1)"
}

# The layout changes while the program runs, as a user switches it on the desktop.
start_xvfb
setxkbmap -display "$DISPLAY" us || fail "setxkbmap us"
start_korvane "$korvane"
# French: the circumflex and the diaeresis are dead keys left of "$".
check fr "c dead_circumflex e dead_diaeresis i dead_circumflex space dead_diaeresis dead_diaeresis dead_diaeresis space" \
  $'c\xea\xef^\xa8\xa8'
# German: the acute and the grave accent are dead keys left of Backspace, the cedilla there
# under AltGr, the circumflex left of 1. The desktop's table makes the acute and a space an
# apostrophe; the program types the acute accent.
check de "dead_acute e dead_grave a dead_cedilla c dead_circumflex o dead_acute dead_acute dead_acute space dead_grave space dead_cedilla space" \
  $'\xe9\xe0\xe7\xf4\xb4\xb4`\xb8'
echo PASS
