#!/bin/bash
# The program links nothing of SDL and loads the SDL host's module only when the window opens:
# a command runs without it, the module is found beside the program or where an installed
# program finds it, and one that is missing or will not load is refused with one line.
# Usage: host_module_test.sh KORVANE MODULE
set -u
korvane=$(realpath "$1")
module=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

linked=$(ldd "$korvane")
grep -Eq 'libSDL2|libX11' <<<"$linked" && fail "the program links SDL or X: $linked"

# Runs a copy of the program with what the case puts beside it, without a display.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" >"$work/out" 2>"$work/err"
  status=$?
}

# The one line of a refusal, the exit code 1, and nothing else.
expect_refusal() {
  local what=$1 reason=$2
  [ "$status" -eq 1 ] || fail "$what: exit code $status, not 1"
  [ -s "$work/out" ] && fail "$what: standard output: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: standard error is not one line: $(cat "$work/err")"
  grep -q "^korvane: the window needs korvane-sdl.so: .*$reason" "$work/err" ||
    fail "$what: standard error: $(cat "$work/err")"
}

mkdir -p "$work/alone" "$work/garbage" "$work/foreign" "$work/install/bin" "$work/install/lib/korvane"
for place in alone garbage foreign install/bin; do cp "$korvane" "$work/$place/korvane"; done

run "$work/alone/korvane" --version
[ "$status" -eq 0 ] && grep -q '^korvane ' "$work/out" || fail "a command without the module: $status"

run "$work/alone/korvane"
expect_refusal "a missing module" "$work/alone/korvane-sdl.so: cannot open shared object file"

echo "not a module" >"$work/garbage/korvane-sdl.so"
run "$work/garbage/korvane"
expect_refusal "a file that is no library" "$work/garbage/korvane-sdl.so"

xlib=$(ldd "$module" | awk '/libX11\.so/ {print $3}')
cp "$xlib" "$work/foreign/korvane-sdl.so"
run "$work/foreign/korvane"
expect_refusal "a library without the host" "undefined symbol: KorvaneSdlHost"

# Found where an installed program finds it, the host starts and says what the desktop lacks.
cp "$module" "$work/install/lib/korvane/korvane-sdl.so"
run "$work/install/bin/korvane"
[ "$status" -eq 1 ] || fail "the installed layout: exit code $status, not 1"
grep -q '^korvane: no display' "$work/err" || fail "the installed layout: $(cat "$work/err")"
grep -q 'needs korvane-sdl.so' "$work/err" && fail "the installed layout: the module was not found"

[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
