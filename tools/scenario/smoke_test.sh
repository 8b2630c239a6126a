#!/bin/bash
# Runs the whole program under a short scenario: it must end with code 0 when the steps run
# out and leave a 640 x 480 screenshot. Usage: smoke_test.sh KORVANE-SCENARIO
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'clock 1998-03-06 09:05:00\nmove 10 10\nidle 3\nscreenshot start.png\n' >smoke.txt
"$1" smoke.txt
code=$?
[ "$code" -eq 0 ] || { echo "FAIL: exit code $code"; exit 1; }
size=$(identify -format '%wx%h' start.png 2>/dev/null)
[ "$size" = "640x480" ] || { echo "FAIL: screenshot is '$size'"; exit 1; }
echo PASS
