#!/usr/bin/env bash
# Instructions a frame of the DOS module, by part, with the filter's SWAR form
# that INTRO.COM takes and with the serial one (bench/dos/serial_filter.cpp).
# DOSBox's normal core counts about one cycle for each instruction (a string
# instruction's every repetition included) and cycles= is cycles a
# millisecond, so 70 frames a second need cycles= of 70 / 1000 times the
# frame's count. Counted by callgrind in the module's code built as a 32-bit
# Linux program (tests/platforms/frame_instructions.cpp), frames 0 to
# FRAMES - 1. The filter's count includes the module's memcpy, which only it
# calls; the bottom band's is the module's memset, which also clears the
# whole frame and the filter's scratch space once at the start: about 130
# instructions a frame over 2,000 frames. Anything else is counted as other.
# Usage: scripts/dos-instructions.sh [BUILD_DIR] [FRAMES]   (build, 2000)
set -euo pipefail
build=${1:-build} frames=${2:-2000}
cmake --build "$build" --target frame_instructions >/dev/null
programs=$build/tests/dos/render_i386
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The instructions of each part, summed over the run, one "part count" a line.
parts() {
    valgrind --tool=callgrind --callgrind-out-file="$out/$1.out" "$programs/$1" "$frames" >/dev/null 2>&1
    callgrind_annotate --threshold=100 "$out/$1.out" |
        sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%) *\(.*\)$/\1 \2/p' | sed 's/ \[[^]]*\]$//' |
        awk '{ n = $1; gsub(",", "", n); $1 = "" }
             /PROGRAM TOTALS/ { next }
             /smear_decay|block_addends|swar::|memcpy/ { p["filter"] += n; next }
             /draw_|put_pixel|rom_font|scene_draw/ { p["text"] += n; next }
             /present_frame/ { p["copy"] += n; next }
             /memset/ { p["band"] += n; next }
             /main|run_intro|key_waiting|scene_advance|sin\(/ { p["loop"] += n; next }
             { p["other"] += n }
             END { for (k in p) print k, p[k] }'
}

parts frame_instructions >"$out/swar"
parts frame_instructions_serial >"$out/serial"
awk -v frames="$frames" '
    FNR == 1 { form++ }
    { count[form, $1] = $2 / frames; total[form] += $2 / frames }
    END {
        printf "instructions a frame, the mean of frames 0 to %d\n", frames - 1
        printf "%-22s %12s %12s\n", "", "SWAR", "serial"
        split("filter text copy band loop other", order, " ")
        split("filter|text|copy to the display|bottom band|frame loop|other", label, "|")
        for (i = 1; i <= 6; i++)
            printf "%-22s %12.0f %12.0f\n", label[i], count[1, order[i]], count[2, order[i]]
        printf "%-22s %12.0f %12.0f\n", "whole frame", total[1], total[2]
        printf "%-22s %12.0f %12.0f\n", "cycles= for 70 fps", total[1] * 0.07, total[2] * 0.07
        printf "frames a second at cycles= 27000 40000 50000 75000:\n"
        for (f = 1; f <= 2; f++) {
            printf "%-22s", f == 1 ? "  SWAR" : "  serial"
            for (c = 27000; c <= 75000; c += c == 27000 ? 13000 : c == 40000 ? 10000 : 25000)
                printf " %6.1f", c * 1000 / total[f]
            printf "\n"
        }
    }' "$out/swar" "$out/serial"
