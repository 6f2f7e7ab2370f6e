#!/usr/bin/env bash
# intro-capture over a long run: 100,000 frames of raw video to /dev/null,
# with its resident memory read early and late in the run. Memory that grows
# with the frame count would show as a difference of megabytes.
set -euo pipefail
program=$1
frames=${2:-100000}

"$program" --format raw --frames "$frames" -o /dev/null &
pid=$!
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }

sleep 1
first=$(rss)
last=$first
while now=$(rss) && [[ -n "$now" ]]; do
  last=$now
  sleep 0.2
done
wait "$pid" || { echo "intro-capture failed with status $?" >&2; exit 1; }

[[ -n "$first" ]] || { echo "the run ended before its memory could be read" >&2; exit 1; }
echo "resident memory: ${first} kB after a second, ${last} kB at the end of $frames frames"
if (( last > first + 512 )); then
  echo "memory grew by $((last - first)) kB" >&2
  exit 1
fi
