#!/usr/bin/env bash
# The desktop enlargement's instructions a frame, full screen at a few screen
# sizes (1600x1200 is a 4:3 screen, the others are letterboxed), from a build
# of bench/enlarge_instructions.cpp. Each size is run for 1 frame and for 11,
# and the difference taken over 10, so that what runs once (the program's
# start, the plan, the digest) drops out. Counted by qemu's insn plugin where
# one is given, as for a cross build (QEMU is qemu-aarch64 or qemu-arm; the
# variable QEMU_CPU picks qemu's processor, as cortex-r5f does a 32-bit ARM
# without NEON), and by callgrind otherwise. The digest of the last frame's
# bytes is the same in every build.
# Usage: scripts/enlarge-instructions.sh PROGRAM [QEMU PLUGIN]
#        (ENLARGE_SIZES="WxH ..." for other sizes)
set -euo pipefail
if [[ $# -ne 1 && $# -ne 3 ]]; then
  echo "usage: enlarge-instructions.sh PROGRAM [QEMU PLUGIN]" >&2
  exit 2
fi
program=$1 qemu=${2:-} plugin=${3:-}
sizes=${ENLARGE_SIZES:-1280x1024 1920x1080 3840x2160 1600x1200}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# count SIZE FRAMES: the instructions of the whole run; its output in $log.out.
count() {
  if [[ -n $qemu ]]; then
    "$qemu" -plugin "$plugin" -d plugin -D "$log" "$program" "$1" "$2" >"$log.out"
    sed -n 's/^\(total \)\{0,1\}insns: *\([0-9]*\)$/\2/p' "$log" | tail -n 1
  else
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$1" "$2" >"$log.out" 2>"$log"
    sed -n 's/.*Collected : *\([0-9]*\)$/\1/p' "$log"
  fi
}

for size in $sizes; do
  one=$(count "$size" 1)
  eleven=$(count "$size" 11)
  if [[ -z $one || -z $eleven ]]; then
    echo "enlarge-instructions: no count for $size (see $log)" >&2
    trap - EXIT
    exit 1
  fi
  read -r _ _ picture _ digest <"$log.out"
  per_frame=$(echo $(((eleven - one) / 10)) | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')
  printf 'enlarge %-9s picture %-9s %10s instructions a frame  digest %s\n' "$size" "$picture" "$per_frame" "$digest"
done
rm -f "$log.out"
