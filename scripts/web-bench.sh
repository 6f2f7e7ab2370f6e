#!/usr/bin/env bash
# The frame loop's work (draw, filter, clear; no display) and one filter pass,
# natively and as WebAssembly under node, each run several times in a row on
# this shared machine; the medians and their ratio.
# Usage: scripts/web-bench.sh NATIVE_PROBE WASM_PROBE.js [RUNS] [FRAMES]
set -euo pipefail
native=$1 wasm=$2 runs=${3:-7} frames=${4:-5000}

# Prints "microseconds-per-frame microseconds-per-pass" for each run.
measure() {
  for _ in $(seq "$runs"); do
    "$@" bench "$frames" "$frames" | sed -n 's/^frame \([0-9.]*\) us.*filter pass \([0-9.]*\) us.*/\1 \2/p'
  done
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

native_runs=$(measure "$native")
wasm_runs=$(measure node "$wasm")
nf=$(cut -d' ' -f1 <<<"$native_runs" | median); np=$(cut -d' ' -f2 <<<"$native_runs" | median)
wf=$(cut -d' ' -f1 <<<"$wasm_runs" | median); wp=$(cut -d' ' -f2 <<<"$wasm_runs" | median)
awk -v nf="$nf" -v np="$np" -v wf="$wf" -v wp="$wp" -v runs="$runs" 'BEGIN {
  printf "medians of %d runs      native        wasm (node)   wasm / native\n", runs
  printf "frame                %8.1f us   %8.1f us   %6.2f\n", nf, wf, wf / nf
  printf "frames a second      %8.0f      %8.0f\n", 1e6 / nf, 1e6 / wf
  printf "filter pass          %8.1f us   %8.1f us   %6.2f\n", np, wp, wp / np
}'
