#!/usr/bin/env bash
# scripts/run for a newcomer: a missing package ends it with one line naming the package, and
# it builds only the program (not the tests or benchmarks) before starting it.
# Usage: run_test.sh SOURCE_DIR   (exit 77: skipped)
set -uo pipefail
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A package that cannot be installed, asked for by someone who is not root. The check comes
# before anything is built, so the scripts alone do, copied where that user can reach them
# (the checkout itself may lie in a folder only its owner enters).
chmod 755 "$scratch"
mkdir "$scratch/scripts-only"
cp -r "$src/scripts" "$scratch/scripts-only/"
as_user=()
if [ "$(id -u)" = 0 ]; then
  setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null || { echo "no setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
KORVANE_EXTRA_PACKAGES=korvane-no-such-package "${as_user[@]}" "$scratch/scripts-only/scripts/run" --version \
  >"$scratch/out" 2>"$scratch/err"
rc=$?
[ "$rc" = 2 ] || fail "missing package: exit $rc, expected 2"
[ "$(wc -l <"$scratch/err")" = 1 ] || fail "missing package: not one line: $(cat "$scratch/err")"
grep -q 'Missing Debian packages.*sudo apt-get install korvane-no-such-package$' "$scratch/err" ||
  fail "missing package not named: $(cat "$scratch/err")"
[ ! -s "$scratch/out" ] || fail "missing package: wrote to standard output: $(cat "$scratch/out")"

# A fresh copy of the checkout: scripts/run builds the program and its window module only.
tree=$scratch/tree
mkdir "$tree"
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
"$tree/scripts/run" --version >"$scratch/out" 2>"$scratch/err" || fail "scripts/run --version: $(cat "$scratch/err")"
grep -qx 'korvane [0-9.]*' "$scratch/out" || fail "no version on standard output: $(cat "$scratch/out")"
grep -q '^Building korvane korvane-sdl in build/' "$scratch/err" || fail "no build message: $(cat "$scratch/err")"
grep -q 'Linking CXX shared module korvane-sdl.so' "$scratch/err" || fail "window module not built"
grep -q '^Starting build/korvane --version$' "$scratch/err" || fail "no start message"
if grep -Eq 'tests/|bench/' "$scratch/err"; then fail "built more than the program: $(grep -E 'tests/|bench/' "$scratch/err" | head -3)"; fi
# What is left to build is the tests and the benchmarks; the program is up to date.
ninja -C "$tree/build" -n korvane korvane-sdl >"$scratch/left" && grep -q 'no work to do' "$scratch/left" ||
  fail "program not up to date"
ninja -C "$tree/build" -n >"$scratch/left" && grep -q 'tests/' "$scratch/left" || fail "tests were built too"
echo "ok"
