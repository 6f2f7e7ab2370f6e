#!/usr/bin/env bash
# That every build/... path the documents name is there, in the build folder
# BUILD (build/ standing for BUILD/), after the targets that make them; make
# test runs it once the cross builds and the package are made. The documents
# are README, the other Markdown files beside it (HACKING.md, CHANGELOG.md)
# and those in docs/ beside it.
# usage: check-readme.sh README BUILD
set -euo pipefail

readme=$1
build=${2%/}
folder=$(dirname "$readme")
documents=("$readme")
for document in "$folder"/*.md "$folder"/docs/*.md; do
  [[ -e $document && ! $document -ef $readme ]] && documents+=("$document")
done

missing=()
while IFS=: read -r document path; do
  [[ -e $build/${path#build/} ]] || missing+=("${document#./}: $path")
done < <(grep -oH '\bbuild/[A-Za-z0-9_./+-]*' "${documents[@]}" | sed 's/[.]$//' | LC_ALL=C sort -u)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "check-readme: the documents name what the build does not make (in $build/):" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
