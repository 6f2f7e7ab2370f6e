#!/usr/bin/env bash
# The frame loop's work (draw, filter, clear; no display) and one filter pass,
# natively and as WebAssembly under node, in the filter's form that the page
# runs (SIMD where the engine has it) and in the serial form that it falls
# back to; the runs interleaved on this shared machine, their medians, the
# ratios of the medians to native and the medians of each run's own ratios.
# Usage: scripts/web-bench.sh NATIVE_PROBE WASM_PROBE.js [RUNS] [FRAMES]
set -euo pipefail
native=$1 wasm=$2 runs=${3:-7} frames=${4:-5000}

# Prints "microseconds-per-frame microseconds-per-pass" for one run.
measure() {
  "$@" bench "$frames" "$frames" | sed -n 's/^frame \([0-9.]*\) us.*filter pass \([0-9.]*\) us.*/\1 \2/p'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

native_runs='' page_runs='' serial_runs=''
for _ in $(seq "$runs"); do
  native_runs+="$(measure "$native")"$'\n'
  page_runs+="$(measure node "$wasm")"$'\n'
  serial_runs+="$(INTRO_FILTER=serial measure node "$wasm")"$'\n'
done
column() { grep . <<<"$2" | cut -d' ' -f"$1" | median; }
# The median of the ratios of run i's figures, which met the same load.
ratio() { paste -d' ' <(grep . <<<"$2" | cut -d' ' -f"$1") <(grep . <<<"$3" | cut -d' ' -f"$1") | awk '{ print $2 / $1 }' | median; }
awk -v nf="$(column 1 "$native_runs")" -v np="$(column 2 "$native_runs")" \
    -v wf="$(column 1 "$page_runs")" -v wp="$(column 2 "$page_runs")" \
    -v sf="$(column 1 "$serial_runs")" -v sp="$(column 2 "$serial_runs")" -v runs="$runs" \
    -v rwf="$(ratio 1 "$native_runs" "$page_runs")" -v rwp="$(ratio 2 "$native_runs" "$page_runs")" \
    -v rsf="$(ratio 1 "$native_runs" "$serial_runs")" -v rsp="$(ratio 2 "$native_runs" "$serial_runs")" 'BEGIN {
  printf "medians of %d runs      native        wasm, page (SIMD)    wasm, serial\n", runs
  printf "frame                %8.1f us   %8.1f us  %5.2fx   %8.1f us  %5.2fx\n", nf, wf, wf / nf, sf, sf / nf
  printf "frames a second      %8.0f      %8.0f            %8.0f\n", 1e6 / nf, 1e6 / wf, 1e6 / sf
  printf "filter pass          %8.1f us   %8.1f us  %5.2fx   %8.1f us  %5.2fx\n", np, wp, wp / np, sp, sp / np
  printf "medians of the ratios run by run: frame %.2fx, filter pass %.2fx (SIMD); frame %.2fx, filter pass %.2fx (serial)\n", rwf, rwp, rsf, rsp
}'
