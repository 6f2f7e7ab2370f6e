#!/usr/bin/env bash
# Refreshes the committed corpus of one fuzz target of the libFuzzer build:
# the corpus, with what `make fuzz` found added (FUZZ_BUILD/found/TARGET),
# shrunk by libFuzzer's -merge=1 to the smallest set of inputs that reach the
# same edges (-use_counters=0: with hit counts as well, its default, the merge
# keeps nine inputs of ten of a whole run). The merge keeps every input of its
# first folder, which gets the seeds (seed-*) and the inputs that once found a
# fault (fault-*, named so when committed). The corpus is replaced only once
# the merge has succeeded; commit fuzz/corpus afterwards.
# Usage: scripts/fuzz-merge.sh TARGET [FUZZ_BUILD]   (build/libfuzzer by default)
set -euo pipefail
shopt -s nullglob

target=$1
root=$(realpath -m "${2:-build/libfuzzer}")
corpus=$(cd "$(dirname "$0")/.." && pwd)/fuzz/corpus/$target
program=$root/fuzz/$target
[[ -x $program ]] || { echo "no fuzz target at $program (make fuzz-build first)" >&2; exit 1; }
[[ -d $corpus ]] || { echo "no corpus at $corpus" >&2; exit 1; }

merged=$root/merged/$target
rm -rf "$merged"
mkdir -p "$merged" "$root/found/$target"
kept=("$corpus"/seed-* "$corpus"/fault-*)
((${#kept[@]} == 0)) || cp "${kept[@]}" "$merged/"
before=$(find "$corpus" -type f | wc -l)
"$program" -merge=1 -use_counters=0 "$merged" "$corpus" "$root/found/$target" >"$root/merged/$target.log" 2>&1 ||
  { cat "$root/merged/$target.log" >&2; echo "$target: the merge failed; the corpus is as it was" >&2; exit 1; }

rm -rf "$corpus.old"
cp -r "$merged" "$corpus.new"
mv "$corpus" "$corpus.old"
mv "$corpus.new" "$corpus"
rm -rf "$corpus.old"
echo "$target: $before inputs in the corpus before, $(find "$corpus" -type f | wc -l) after"
