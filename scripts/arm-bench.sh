#!/usr/bin/env bash
# Instructions per filter pass for every form and per frame, on each ARM
# build given, counted under qemu-user with its insn plugin
# (scripts/qemu-insn-plugin.sh). Each figure is the difference between a run
# of 2N and one of N passes (or frames), divided by N, so that the start-up
# the runs share drops out.
#
# usage: arm-bench.sh PLUGIN BUILD[:QEMU[:CPU]]...
#   BUILD holds bench/instructions/filter_instructions (and, where it is
#   built, enlarge_instructions); QEMU is the emulator (default qemu-aarch64),
#   CPU a -cpu model for it (e.g. cortex-r5f: 32-bit ARM without NEON).
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: arm-bench.sh PLUGIN BUILD[:QEMU[:CPU]]..." >&2
  exit 2
fi
plugin=$1
shift
passes=${ARM_BENCH_PASSES:-20}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Instructions a run of PROGRAM ARGS... takes under the emulator.
instructions() {
  "${emulator[@]}" -plugin "$plugin,inline=on" -d plugin -D "$log" "$@" >/dev/null
  sed -n 's/^insns: //p' "$log"
}

# Instructions per unit of NAME: (run of 2N - run of N) / N.
per_unit() {
  local program=$1 name=$2 n=$3 once twice
  once=$(instructions "$program" "$name" "$n")
  twice=$(instructions "$program" "$name" $((2 * n)))
  echo $(((twice - once) / n))
}

for target in "$@"; do
  IFS=: read -r build qemu cpu <<<"$target"
  emulator=("${qemu:-qemu-aarch64}")
  [[ -z ${cpu:-} ]] || emulator+=(-cpu "$cpu")
  echo "${emulator[*]}, $build:"
  program=$build/bench/instructions/filter_instructions
  plain=$(per_unit "$program" plain "$passes")
  for name in $("${emulator[@]}" "$program"); do
    if [[ $name == frame ]]; then
      count=$(per_unit "$program" frame "$passes")
      printf '  %-32s %8d instructions a frame\n' "$name" "$count"
    else
      count=$([[ $name == plain ]] && echo "$plain" || per_unit "$program" "$name" "$passes")
      printf '  %-32s %8d instructions a pass  %5.2fx plain\n' "filter/$name" "$count" \
        "$(awk "BEGIN { print $count / $plain }")"
    fi
  done
  # The enlargement's own counting program, where the build has it:
  # it prints its lines as NAME COUNT, one a line.
  enlarge=$build/bench/instructions/enlarge_instructions
  if [[ -x $enlarge ]]; then
    for name in $("${emulator[@]}" "$enlarge"); do
      printf '  %-32s %8d instructions a frame\n' "enlarge/$name" "$(per_unit "$enlarge" "$name" "$passes")"
    done
  fi
done
