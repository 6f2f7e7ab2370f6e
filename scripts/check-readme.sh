#!/usr/bin/env bash
# That every build/... path a README names is there, in the build folder
# BUILD (build/ standing for BUILD/), after the targets that make them; make
# test runs it once the cross builds and the package are made.
# usage: check-readme.sh README BUILD
set -euo pipefail

readme=$1
build=${2%/}
missing=()
while read -r path; do
  [[ -e $build/${path#build/} ]] || missing+=("$path")
done < <(grep -o '\bbuild/[A-Za-z0-9_./+-]*' "$readme" | sed 's/[.]$//' | LC_ALL=C sort -u)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "check-readme: $readme names what the build does not make (in $build/): ${missing[*]}" >&2
  exit 1
fi
