#!/bin/bash
# Times whole processes side by side with hyperfine: "korvane waveforms" writing a million rows
# to /dev/null, an earlier korvane for the ratio before and after, and printf-rows writing as
# many rows of seven doubles; then the largest resident memory of korvane at 1e3 and 1e6 rows.
# Usage: run_csv_bench.sh KORVANE PRINTF-ROWS [EARLIER-KORVANE]
set -eu
korvane=$1
printf_rows=$2
earlier=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The start values of the parameter window.
printf ' %s\r\n' 1.00000000000000E-0001 1.00000000000000E-0004 1.00000000000000E-0008 \
  1.00000000000000E+0001 1.00000000000000E-0003 1.00000000000000E-0010 \
  1.00000000000000E+0002 2.17000000000000E-0002 4.40000000000000E-0011 \
  5.00000000000000E-0001 >"$work/v.kvr"
# --samples 999999 gives 1e6 rows after the header.
run="waveforms $work/v.kvr --span 1e-2 --samples 999999"
commands=("$korvane $run" "$printf_rows 1000000")
[ -n "$earlier" ] && commands+=("$earlier $run")
hyperfine --warmup 1 --runs 5 --output=null "${commands[@]}"
for samples in 999 999999; do
  rss=$(/usr/bin/time -f %M "$korvane" waveforms "$work/v.kvr" --span 1e-2 --samples $samples \
    2>&1 >/dev/null | tail -n1)
  echo "korvane waveforms, $((samples + 1)) rows: max RSS $rss KiB"
  if [ -n "$earlier" ]; then
    rss=$(/usr/bin/time -f %M "$earlier" waveforms "$work/v.kvr" --span 1e-2 --samples $samples \
      2>&1 >/dev/null | tail -n1)
    echo "earlier korvane waveforms, $((samples + 1)) rows: max RSS $rss KiB"
  fi
done
