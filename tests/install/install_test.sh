#!/bin/bash
# Installs into a scratch prefix and runs the installed program from outside the tree, checks the
# menu entry, metainfo and man page, then builds the Debian package once, unpacks it and runs it.
# Usage: install_test.sh BUILD-DIR
set -u
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAIL: install"; exit 1; }
p=$work/prefix
for f in bin/korvane lib/korvane/korvane-sdl.so share/applications/org.korvane.Korvane.desktop \
    share/metainfo/org.korvane.Korvane.metainfo.xml share/man/man1/korvane.1 \
    share/doc/korvane/README.md share/doc/korvane/LICENSE; do
  [ -f "$p/$f" ] || fail "not installed: $f"
done
for size in 48 128 256; do
  got=$(identify -format '%wx%h' "$p/share/icons/hicolor/${size}x$size/apps/org.korvane.Korvane.png" 2>&1)
  [ "$got" = "${size}x$size" ] || fail "icon $size is '$got'"
done

# From a scratch folder with an empty environment (but a sanitizer's options): nothing but the
# prefix is there to find.
cd "$work"
printf '0.5\n2.5e-5\n5e-8\n20\n0.05\n1e-11\n40\n0.08\n1.5e-11\n0.15\n' >c.kvr
run() { # NAME EXPECTED-EXIT COMMAND...
  local name=$1 want=$2; shift 2
  env -i PATH=/usr/bin:/bin HOME="$work" ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} "$@" >"$work/$name.out" 2>"$work/$name.err"
  local rc=$?
  [ "$rc" = "$want" ] || fail "$name: exit $rc, not $want: $(head -c 300 "$work/$name.err")"
}
k=$p/bin/korvane
run version 0 "$k" --version
grep -q '0\.1\.0' version.out || fail "version: $(cat version.out)"
run help 0 "$k" --help
run modes 0 "$k" modes c.kvr
grep -q '^Mode 1' modes.out || fail "modes: $(head -2 modes.out)"
run waveforms 0 "$k" waveforms c.kvr --samples 10
[ "$(wc -l <waveforms.out)" = 12 ] || fail "waveforms: $(wc -l <waveforms.out) lines"
run netlist 0 "$k" netlist c.kvr
grep -qi '\.tran' netlist.out || fail "netlist has no transient run"
run coil 0 "$k" coil --form 110 --wire 0.5 --turns 1000
grep -q '^inductance=' coil.out || fail "coil: $(cat coil.out)"
run refusal 2 "$k" modes missing.kvr
# No display: the module is found and says so (a missing module would be another message).
run headless 1 "$k"
grep -q 'Graphics hardware not detected' headless.out || fail "headless start: $(cat headless.out)"
grep -qi 'DISPLAY' headless.err || fail "headless start: $(cat headless.err)"
grep -q 'korvane-sdl' headless.err && fail "headless start: $(cat headless.err)"

out=$(desktop-file-validate "$p/share/applications/org.korvane.Korvane.desktop" 2>&1) || fail "desktop: $out"
out=$(appstreamcli validate --no-net "$p/share/metainfo/org.korvane.Korvane.metainfo.xml" 2>&1) ||
  fail "metainfo: $out"
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$p/share/man/man1/korvane.1" 2>&1 >/dev/null)
[ -z "$out" ] || fail "man: $out"
out=$(mandoc -T lint "$p/share/man/man1/korvane.1" 2>&1) || fail "mandoc: $out"
[ -z "$out" ] || fail "mandoc: $out"
lexgrog "$p/share/man/man1/korvane.1" >/dev/null 2>&1 || fail "lexgrog finds no NAME line"

# The package, built once into a scratch folder.
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/deb/korvane_*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
  control=$(dpkg-deb -f "$deb")
  for field in 'Package: korvane' 'Version: 0.1.0' 'Architecture: amd64' 'Section: science' \
      'Maintainer: The Korvane developers <korvane@users.noreply.example>'; do
    grep -qx "$field" <<<"$control" || fail "control has no '$field'"
  done
  depends=$(dpkg-deb -f "$deb" Depends)
  for dep in libsdl2-2.0-0 libc6 libstdc++6; do
    grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
  done
  dpkg-deb -x "$deb" "$work/root"
  run deb-version 0 "$work/root/usr/bin/korvane" --version
  run deb-modes 0 "$work/root/usr/bin/korvane" modes c.kvr
  cmp -s modes.out deb-modes.out || fail "the package's modes differ from the install's"
  run deb-headless 1 "$work/root/usr/bin/korvane"
  errors=$(lintian --allow-root "$deb" 2>&1 | grep '^E:')
  [ -z "$errors" ] || fail "lintian: $errors"
else
  fail "no package built"
fi

[ "$fails" = 0 ] || exit 1
echo PASS
