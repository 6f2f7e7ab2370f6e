#!/usr/bin/env bash
# How much of one core intro takes running full-screen at 70 Hz on a private
# Xvfb screen (1280x1024 unless given): its user plus system time from
# /proc/PID/stat over a few seconds, measured several times in a row.
# Usage: scripts/intro-cpu.sh [INTRO] [SECONDS] [TIMES] [SCREEN]
set -euo pipefail

intro=${1:-build/src/platform/sdl/intro}
seconds=${2:-5}
times=${3:-3}
screen=${4:-1280x1024}
[[ -x $intro ]] || { echo "no program at $intro (make build first)" >&2; exit 1; }

folder=$(mktemp -d)
xvfb_pid=
intro_pid=
finish() {
  [[ -n $intro_pid ]] && kill "$intro_pid" 2>/dev/null && wait "$intro_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$folder"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $folder/display ]] && break; sleep 0.1; done
[[ -s $folder/display ]] || { echo "Xvfb did not start" >&2; exit 1; }

DISPLAY=:$(cat "$folder/display") "$intro" ${INTRO_ARGS:-} </dev/null &
intro_pid=$!
sleep 2 # past start-up

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$intro_pid/stat"; }
for _ in $(seq "$times"); do
  before=$(cpu_ticks); start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks); end=$(date +%s.%N)
  awk -v t="$((after - before))" -v hz="$ticks_per_second" -v a="$start" -v b="$end" \
    'BEGIN { printf "%.3f of a core over %.1f s\n", t / hz / (b - a), b - a }'
done
