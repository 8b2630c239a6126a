#!/bin/bash
# The beeps of the whole program seen from a scenario: with too little memory for a menu the
# program refuses it with one beep each time, with enough it stays silent; a wrong count ends
# the run with code 4 and a message. Usage: beeps_test.sh KORVANE-SCENARIO
set -u
runner=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail() { echo "FAIL: $*"; cat err.txt; exit 1; }

# Right presses on the parameter window's title bar ask for the "Options" menu.
menu_twice() {
  printf '%s\n' "$1" 'click 175 10 right' 'idle 3' "beeps $2" 'key Esc' 'click 175 10 right' \
    'idle 3' 'key Esc' "beeps $3" >scenario.txt
  "$runner" scenario.txt >out.txt 2>err.txt
}

menu_twice 'heap 10000' 1 1
[ $? -eq 0 ] || fail "short of memory: the menus were not refused with one beep each"
menu_twice 'heap 10000' 1 2
[ $? -eq 4 ] || fail "a wrong count did not end the run with code 4"
grep -q '^headless: ExpectBeeps(2): the program played 1 tones' err.txt || fail "message"
menu_twice '# enough memory' 0 0
[ $? -eq 0 ] || fail "with memory enough the menus beeped"
printf 'beeps some\n' >scenario.txt
"$runner" scenario.txt 2>err.txt
[ $? -eq 2 ] || fail "'beeps some' was understood"
echo PASS
