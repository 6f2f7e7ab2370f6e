#!/usr/bin/env bash
# make test's runner: the native build's tests (ctest in BUILD), then each
# make TARGET given (the cross builds' tests, the README's check), every one
# run even when one before it failed; then one line, the verdict: what ran,
# with the number of tests of those that run ctest, and which parts failed.
# Fails where any part failed.
# usage: run-tests.sh BUILD JOBS [TARGET...]   (MAKE: the make to run them with)
set -uo pipefail

build=$1
jobs=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

passed=()
failed=()
# part NAME COMMAND...: runs it, its output shown as it comes, and files the
# outcome under NAME, with the counts of the ctest summaries it printed.
part() {
  local name=$1
  shift
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local counts
  counts=$(awk '/tests passed, [0-9]+ tests? failed out of [0-9]+/ { failed += $4; all += $NF; seen = 1 }
    END { if (seen) print failed, all }' "$log")
  if [[ $status -eq 0 ]]; then
    passed+=("$name${counts:+ (${counts#* } tests)}")
  elif [[ -n $counts && ${counts% *} -gt 0 ]]; then
    failed+=("$name (${counts% *} of ${counts#* } tests failed)")
  else
    failed+=("$name")
  fi
}

part "the native tests" ctest --test-dir "$build" --output-on-failure -j "$jobs"
for target in "$@"; do
  part "$target" "${MAKE:-make}" "$target"
done

# "a, b and c"
join() {
  local text=$1
  shift
  while (($# > 1)); do
    text+=", $1"
    shift
  done
  (($# == 0)) || text+=" and $1"
  echo "$text"
}
if ((${#failed[@]} == 0)); then
  echo "make test: all passed: $(join "${passed[@]}")"
  exit 0
fi
echo "make test: FAILED: $(join "${failed[@]}")${passed[*]:+; passed: $(join "${passed[@]}")}"
exit 1
