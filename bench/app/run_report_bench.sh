#!/bin/bash
# `korvane report` on the lossless design of modes 1, 2, 3 (from the design window's start
# inputs), whole process, beside `korvane --version`, side by side in one hyperfine run: the
# report, with and without a 100 V arc quenched at the notch, should cost at most 1.5 times
# the start of a command that computes nothing.
# Usage: run_report_bench.sh KORVANE
#   e.g. bench/app/run_report_bench.sh build/korvane
# Needs hyperfine (a Debian package).
set -eu
korvane=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\r\n' " 0.00000000000000E+0000" " 1.75046666666667E-0004" " 1.00000000000000E-0008" \
  " 0.00000000000000E+0000" " 1.80833333333333E-0002" " 9.38666666666667E-0011" \
  " 0.00000000000000E+0000" " 2.17000000000000E-0002" " 4.40000000000000E-0011" \
  " 6.74199862463242E-0001" >"$work/design.kvr"
hyperfine -N --warmup 20 --min-runs 300 \
  -n "korvane --version" "$korvane --version" \
  -n "korvane report" "$korvane report $work/design.kvr" \
  -n "korvane report --arc 100 --quench notch" \
  "$korvane report $work/design.kvr --arc 100 --quench notch"
