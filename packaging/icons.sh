#!/bin/bash
# Draws the menu icons from the program's own start-up screen: the headless host shows it, and
# ImageMagick cuts the square round the "Optimum design" window and scales it to each size.
# Usage: icons.sh KORVANE-SCENARIO OUTPUT-DIR
set -euo pipefail
scenario=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'clock 1998-03-06 09:05:00\nmove 639 479\nidle 3\nscreenshot start.png\n' >icon.txt
"$scenario" icon.txt >/dev/null
for size in 48 128 256; do
  convert start.png -crop 292x292+28+188 +repage -filter Lanczos -resize "${size}x${size}" \
    -strip "PNG32:$out/org.korvane.Korvane-$size.png"
done
