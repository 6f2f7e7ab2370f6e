#!/usr/bin/env bash
# Executions a second of each fuzz target of the libFuzzer build, one job
# each for SECONDS, starting from its committed corpus (what it finds goes to
# a folder of its own, never into the corpus). With AGAINST, another tree of
# this project with its own libFuzzer build in AGAINST/build/libfuzzer, the
# same target of that tree runs at the same time from that tree's corpus,
# and the line gives both and their ratio: the machine's load then weighs on
# both alike. A target that tree lacks is measured alone.
# Usage: scripts/fuzz-speed.sh FUZZ_BUILD SECONDS [AGAINST] TARGET...
#   AGAINST, when given, is a folder; TARGETs are names.
set -euo pipefail

root=$(realpath -m "$1")
seconds=$2
shift 2
against=
if [[ $# -gt 0 && -d $1 ]]; then
    against=$(realpath "$1")
    shift
fi
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$root/fuzz-speed
rm -rf "$scratch"
mkdir -p "$scratch"

# Runs PROGRAM from CORPUS for the time; its log goes to LOG.
run() {
    local program=$1 corpus=$2 log=$3
    mkdir -p "$log.found"
    ASAN_OPTIONS=detect_leaks=0 "$program" -max_total_time="$seconds" -print_final_stats=1 \
        "$log.found" "$corpus" >"$log" 2>&1 || true
}

# The executions a second that LOG ends with (libFuzzer's own average), 0
# where it has none.
rate() {
    awk '/^stat::average_exec_per_sec:/ { n = $2 } END { print n + 0 }' "$1"
}

for target in "$@"; do
    program=$root/fuzz/$target
    [[ -x $program ]] || { echo "no fuzz target at $program (make fuzz-build first)" >&2; exit 1; }
    other=${against:+$against/build/libfuzzer/fuzz/$target}
    if [[ -n $other && -x $other ]]; then
        run "$program" "$top/fuzz/corpus/$target" "$scratch/$target.log" &
        run "$other" "$against/fuzz/corpus/$target" "$scratch/$target.against.log"
        wait
        ours=$(rate "$scratch/$target.log") theirs=$(rate "$scratch/$target.against.log")
        echo "$target: $ours executions a second; $theirs in $against, side by side" \
            "($(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", b ? a / b : 0 }')x)"
    else
        run "$program" "$top/fuzz/corpus/$target" "$scratch/$target.log"
        echo "$target: $(rate "$scratch/$target.log") executions a second"
    fi
done
