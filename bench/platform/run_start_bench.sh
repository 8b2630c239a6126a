#!/bin/bash
# The start of a command that opens no window beside a C++ "hello world", whole process
# against whole process, side by side in one hyperfine run: `korvane --version` and
# `korvane modes` on the start values. A second KORVANE (an older build) is timed beside them.
# Usage: run_start_bench.sh HELLO KORVANE [OTHER-KORVANE]
#   e.g. bench/platform/run_start_bench.sh build/bench/platform/hello_world build/korvane
# Needs hyperfine (a Debian package).
set -eu
hello=$(realpath "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\r\n' " 1.00000000000000E-0001" " 1.00000000000000E-0004" " 1.00000000000000E-0008" \
  " 1.00000000000000E+0001" " 1.00000000000000E-0003" " 1.00000000000000E-0010" \
  " 1.00000000000000E+0002" " 2.17000000000000E-0002" " 4.40000000000000E-0011" \
  " 5.00000000000000E-0001" >"$work/start.kvr"

commands=(-n hello "$hello")
for korvane in "$@"; do
  korvane=$(realpath "$korvane")
  commands+=(-n "$korvane --version" "$korvane --version"
             -n "$korvane modes" "$korvane modes $work/start.kvr")
done
hyperfine -N --warmup 20 --min-runs 300 "${commands[@]}"
