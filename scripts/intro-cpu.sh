#!/usr/bin/env bash
# How much of one core intro takes at 70 Hz on private Xvfb screens: its user
# plus system time from /proc/PID/stat over SECONDS, TIMES in a row, the median
# of them printed, for every screen size, full-screen and in its default
# window, on the software path and on the GPU path forced (under Xvfb that is
# OpenGL on llvmpipe, on the processor too). A benchmark, not a test: the
# machine may be shared, hence the repetitions and the median.
# Usage: scripts/intro-cpu.sh [INTRO] [SECONDS] [TIMES]
# SIZES, PLACES and RENDERERS in the environment narrow the table, e.g.
# SIZES=3840x2160 PLACES=full RENDERERS=software scripts/intro-cpu.sh
set -euo pipefail

intro=${1:-build/src/platform/sdl/intro}
seconds=${2:-4}
times=${3:-5}
sizes=${SIZES:-1280x1024 1920x1080 2560x1440 3840x2160}
places=${PLACES:-full window}
renderers=${RENDERERS:-software gpu}
[[ -x $intro ]] || { echo "no program at $intro (make build first)" >&2; exit 1; }

folder=$(mktemp -d)
xvfb_pid=
intro_pid=
stop_intro() { [[ -n $intro_pid ]] && kill "$intro_pid" 2>/dev/null && wait "$intro_pid" 2>/dev/null; intro_pid=; }
stop_xvfb() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; xvfb_pid=; }
finish() { stop_intro || true; stop_xvfb || true; rm -rf "$folder"; }
trap finish EXIT

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$intro_pid/stat"; }

# The median share of a core of the running intro over TIMES intervals.
measure() {
  local shares=() before after start end
  for _ in $(seq "$times"); do
    before=$(cpu_ticks); start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks); end=$(date +%s.%N)
    shares+=("$(awk -v t="$((after - before))" -v hz="$ticks_per_second" -v a="$start" -v b="$end" \
      'BEGIN { printf "%.3f", t / hz / (b - a) }')")
  done
  printf '%s\n' "${shares[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf '%-10s %-6s %-9s %s\n' screen place renderer "core (median of $times x ${seconds} s)"
for size in $sizes; do
  rm -f "$folder/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $folder/display ]] && break; sleep 0.1; done
  [[ -s $folder/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
  for place in $places; do
    for renderer in $renderers; do
      args=(--renderer "$renderer")
      [[ $place == window ]] && args+=(--window)
      DISPLAY=:$(cat "$folder/display") "$intro" "${args[@]}" </dev/null &
      intro_pid=$!
      sleep 2 # past start-up
      printf '%-10s %-6s %-9s %s\n' "$size" "$place" "$renderer" "$(measure)"
      stop_intro
    done
  done
  stop_xvfb
done
