#!/usr/bin/env bash
# Checks the DOS build's 32-bit module before it goes into INTRO.COM:
#  - its machine code uses only what a 386 with a 387 has (DOSBox and the
#    real processors raise invalid opcode on the rest);
#  - the image is position-independent: linked at another base it comes out
#    byte for byte the same, since the loader relocates nothing.
# Usage: check-dos-module.sh 386|any OBJDUMP MODULE.ELF MODULE.BIN MOVED.BIN
# ("any" leaves out the first check, for the tests' deliberately faulting
# modules).
set -euo pipefail
instructions=$1 objdump=$2 elf=$3 image=$4 moved=$5

# Mnemonics of later processors: P6 (cmov, fcmov, fcomi, fucomi, ud2, long
# nops), SSE3 (fisttp), Pentium (cpuid, rdtsc, cmpxchg8b, rdmsr), 486 (bswap,
# cmpxchg, xadd, invd, wbinvd, invlpg), CET (endbr32), and any MMX or SSE
# register.
later='\b(cmov[a-z]*|fcmov[a-z]*|fu?comi[p]?|fisttp[a-z]*|ud2|nop[wl]|cpuid|rdtscp?|rdmsr|wrmsr|rdpmc|cmpxchg(8b)?|bswap|xadd|invd|wbinvd|invlpg|endbr32|sysenter|sysexit|emms|movbe|popcnt|lzcnt|tzcnt|[lsm]fence|clflush|prefetch[a-z0-9]*|[ls]dmxcsr)\b|%x?mm[0-9]|%[yz]mm'
# Instruction lines only, without the symbol names in <>.
if [[ $instructions == 386 ]] && found=$("$objdump" -d --no-show-raw-insn "$elf" | sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/<[^>]*>//g' | grep -E "$later"); then
    echo "$elf holds instructions that a 386 with a 387 lacks:" >&2
    echo "$found" >&2
    exit 1
fi

if ! cmp -s "$image" "$moved"; then
    echo "$image depends on its load address: linked at another base it differs" >&2
    cmp "$image" "$moved" >&2 || true
    exit 1
fi
