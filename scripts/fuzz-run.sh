#!/usr/bin/env bash
# One fuzz target of the libFuzzer build for RUNS executions in all, shared
# among JOBS libFuzzer jobs side by side, starting from its committed corpus;
# what they find new goes to FUZZ_BUILD/found/TARGET, a fault to
# FUZZ_BUILD/TARGET-crash-* and the like, their logs to
# FUZZ_BUILD/logs/TARGET/ (FUZZ_BUILD: build/libfuzzer by default). Prints the executions, their rate, the
# coverage (cov and ft of libFuzzer's last line, the most of any job), the
# faults saved (of this run or an earlier one, until they are removed) and the
# time taken; fails on any fault.
# Usage: scripts/fuzz-run.sh TARGET RUNS JOBS [FUZZ_BUILD]
set -euo pipefail

target=$1
runs=$2
jobs=$3
top=$(pwd)
root=$(realpath -m "${4:-build/libfuzzer}")
program=$root/fuzz/$target
[[ -x $program ]] || { echo "no fuzz target at $program (make fuzz-build first)" >&2; exit 1; }

logs=$root/logs/$target
rm -rf "$logs"
mkdir -p "$logs" "$root/found/$target"
start=$(date +%s)
# -jobs runs each job to -runs on its own: the total is split among them.
(cd "$logs" && "$program" -jobs="$jobs" -workers="$jobs" -runs=$(((runs + jobs - 1) / jobs)) \
    -print_final_stats=1 -artifact_prefix="$root/$target-" \
    "$root/found/$target" "$top/fuzz/corpus/$target" >/dev/null 2>&1) || true
seconds=$(($(date +%s) - start))

executed=$(awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }' "$logs"/fuzz-*.log)
cov=0 ft=0
for log in "$logs"/fuzz-*.log; do
    last=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1) || continue
    c=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last") f=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
    ((c > cov)) && cov=$c
    ((f > ft)) && ft=$f
done
faults=$(find "$root" -maxdepth 1 -name "$target-*" | wc -l)
errors=$(grep -l -E '^==[0-9]+==ERROR|deadly signal' "$logs"/fuzz-*.log | wc -l || true)
echo "$target: $executed runs in $seconds s ($((executed / (seconds > 0 ? seconds : 1))) a second) by $jobs jobs, cov/ft $cov/$ft, $faults faults saved in $root, $errors jobs failed"
[[ $executed -ge $runs && $faults -eq 0 && $errors -eq 0 ]]
