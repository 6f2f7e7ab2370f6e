#!/usr/bin/env bash
# INTRO.COM's frames a second in DOSBox at fixed cycles settings, counted in
# emulated time, against INTROSER.COM (the same program with the serial
# filter form), in one table.
#
# Each program file runs as built, under BENCHRUN.COM (bench/dos/benchrun.asm),
# which reads the PC's timer at each of the intro's keyboard polls, one a
# frame, for five seconds or more. With a fixed number of cycles per emulated
# millisecond, DOSBox's timer follows emulated time, so the figures do not
# depend on how fast the host is or how busy: on a host too slow for the
# setting, emulated time runs slower than the host's. DOSBox runs with make
# dos-run's settings, only the cycles changed, on a virtual X display of its
# own.
#
# Usage: scripts/dos-bench.sh BUILD [CYCLES...]
set -euo pipefail
build=$(realpath "$1")
shift
settings=("$@")
[[ ${#settings[@]} -gt 0 ]] || settings=(10000 27000 40000 75000)
programs=(INTRO.COM INTROSER.COM)
runs=$build/dos-bench/runs
run_conf=$(dirname "$(realpath "$0")")/../src/platform/dos/dosbox.conf # intro-dos's and make dos-run's

rm -rf "$runs"
mkdir -p "$runs"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$runs/display" 2>"$runs/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do
  grep -q . "$runs/display" 2>/dev/null && break
  sleep 0.1
done
display=:$(head -1 "$runs/display")
[[ $display != : ]] || { echo "dos-bench: Xvfb did not start; see $runs/xvfb.log" >&2; exit 1; }

# Prints "frames seconds shortest longest" (the frames' lengths in ms) for
# PROGRAM at CYCLES.
measure() {
  local program=$1 cycles=$2
  local folder=$runs/${program%.COM}-$cycles
  mkdir -p "$folder/c"
  cp "$build/dos/$program" "$build/dos-bench/BENCHRUN.COM" "$folder/c/"
  printf '[cpu]\ncycles=%s\n' "$cycles" >"$folder/cycles.conf"
  env DISPLAY="$display" HOME="$folder" SDL_AUDIODRIVER=dummy timeout 300 \
    dosbox -conf "$run_conf" -conf "$folder/cycles.conf" -noautoexec \
      -c "mount c \"$folder/c\"" -c "c:" -c "BENCHRUN RESULT.BIN $program" -c "exit" \
      >"$folder/dosbox.log" 2>&1 || true
  if [[ ! -s $folder/c/RESULT.BIN ]]; then
    echo "dos-bench: no measurement of $program at cycles=$cycles; see $folder/dosbox.log" >&2
    exit 1
  fi
  od -An -v -t u2 "$folder/c/RESULT.BIN" | frame_lengths "$program at cycles=$cycles"
}

# BENCHRUN.COM's record: the number of polls, channel 2's count, then the
# timer's channel 0 and channel 2 as read at each poll. Channel 0 gives a
# frame's length in clocks modulo 32,768 (it counts down by 2 from 65,536),
# channel 2 modulo its count; of the lengths up to 64 x 32,768 clocks that
# channel 0 allows, one alone agrees with channel 2 to within a few clocks.
frame_lengths() {
  awk -v what="$1" -v clock=1193182 '
    { for (i = 1; i <= NF; i++) word[n++] = $i }
    END {
      polls = word[0]; count2 = word[1]
      if (polls < 2 || n != 2 + 2 * polls) fail("the record is cut short")
      shortest = -1
      for (p = 1; p < polls; p++) {
        a = ((word[2 * p] - word[2 * p + 2]) % 65536 + 65536) % 65536 / 2
        b = ((word[2 * p + 1] - word[2 * p + 3]) % count2 + count2) % count2
        best = -1
        for (k = 0; k < 64; k++) {
          off = ((a + 32768 * k - b) % count2 + count2) % count2
          if (off > count2 / 2) off = count2 - off
          if (best < 0 || off < best) { best = off; length_ = a + 32768 * k }
        }
        if (best > 4) fail("no length of frame " p " agrees with both counters")
        total += length_
        if (shortest < 0 || length_ < shortest) shortest = length_
        if (length_ > longest) longest = length_
      }
      printf "%d %.6f %.3f %.3f\n", polls - 1, total / clock, shortest * 1000 / clock, longest * 1000 / clock
    }
    function fail(why) { print "dos-bench: " what ": " why > "/dev/stderr"; exit 1 }'
}

# One line per setting: cycles, then frames, seconds, shortest and longest
# frame for each program.
table=$(for cycles in "${settings[@]}"; do
  line=$cycles
  for program in "${programs[@]}"; do
    line+=" $(measure "$program" "$cycles")"
  done
  echo "$line"
done)
run_cycles=$(sed -n 's/^cycles=//p' "$run_conf")
awk -v run_cycles="$run_cycles" -v a="${programs[0]}" -v b="${programs[1]}" '
  BEGIN {
    print "Frames a second in DOSBox, in emulated time: each program file as built, run by BENCHRUN.COM,"
    print "which reads the PC timer at each of its keyboard polls (one a frame) for 5 s or more; the"
    print "frame loop is the program'"'"'s own. DOSBox has make dos-run'"'"'s settings, only the cycles changed."
    print ""
    printf "%8s  %14s %13s %12s  %14s %13s %12s  %8s\n", "cycles", a " fps", "cycles/frame", "frame ms", \
      b " fps", "cycles/frame", "frame ms", "speed-up"
  }
  {
    fps_a = $2 / $3; fps_b = $6 / $7
    # A setting such as max is no number of cycles: it has no cycles a frame.
    fixed = $1 ~ /^[0-9]+$/
    per_frame_a = fixed ? sprintf("%.0f", $1 * 1000 / fps_a) : "-"
    per_frame_b = fixed ? sprintf("%.0f", $1 * 1000 / fps_b) : "-"
    printf "%8s  %14.2f %13s %12s  %14.2f %13s %12s  %8.2f\n", $1, fps_a, per_frame_a, \
      sprintf("%.1f-%.1f", $4, $5), fps_b, per_frame_b, sprintf("%.1f-%.1f", $8, $9), fps_a / fps_b
    # The cost per frame where the speed is nearest the original, 70.086 a second.
    if (fixed && (!found || (fps_a - 70.086) ^ 2 < (near - 70.086) ^ 2)) { found = 1; near = fps_a; cost = $1 * 1000 / fps_a }
  }
  END {
    print ""
    if (!found) exit
    printf "%s: 70.086 frames a second at about cycles=%.0f (%.0f cycles a frame at %.1f fps).\n", \
      a, cost * 70.086 / 1000, cost, near
    printf "make dos-run runs it at cycles=%d: about %.1f frames a second.\n", run_cycles, run_cycles * 1000 / cost
  }' <<<"$table"
