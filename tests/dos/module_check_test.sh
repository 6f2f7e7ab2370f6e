#!/usr/bin/env bash
# The DOS module's instruction check, on objects of known content: it rejects
# each instruction that a 386 with a 387 lacks and passes the 386's and 387's
# own, among them the look-alikes (fcom next to fcomi, nop next to nopw).
# Usage: module_check_test.sh CHECK OBJDUMP FOLDER
set -euo pipefail
check=$1 objdump=$2 folder=$3
as=${objdump%objdump}as # the assembler of the same binutils: i686-linux-gnu-as beside i686-linux-gnu-objdump
mkdir -p "$folder"

later=(
  "cmovne %eax, %ebx"
  "fcmovb %st(1), %st"
  "fcomi %st(1), %st"
  "fcomip %st(1), %st"
  "fucomi %st(1), %st"
  "fucomip %st(1), %st"
  "fisttpl (%esp)"
  "addss %xmm0, %xmm1"
  "movd %mm0, %eax"
  "emms"
  "bswap %eax"
  "cpuid"
  "rdtsc"
  "ud2"
  "nopw 0(%eax,%eax,1)"
  "endbr32"
)
own=(
  "fcom %st(1)" "fcomp %st(1)" "fucompp" "fnstsw %ax" "fsin" "fistpl (%esp)"
  "nop" "rep movsl" "rep outsb" "movzbl %al, %eax" "imul %ebx, %eax"
)

failures=0
for instruction in "${later[@]}"; do
  printf '.text\n%s\n' "$instruction" > "$folder/later.s"
  "$as" --32 -o "$folder/later.o" "$folder/later.s"
  if "$check" 386 "$objdump" "$folder/later.o" /dev/null /dev/null 2>/dev/null; then
    echo "not rejected: $instruction"
    failures=$((failures + 1))
  fi
done

printf '.text\n' > "$folder/own.s"
printf '%s\n' "${own[@]}" >> "$folder/own.s"
"$as" --32 -o "$folder/own.o" "$folder/own.s"
if ! output=$("$check" 386 "$objdump" "$folder/own.o" /dev/null /dev/null 2>&1); then
  echo "rejected the 386's own instructions:"
  echo "$output"
  failures=$((failures + 1))
fi

echo "$(( ${#later[@]} + 1 - failures )) passed, $failures failed"
[[ $failures -eq 0 ]]
