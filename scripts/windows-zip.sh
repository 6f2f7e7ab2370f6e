#!/usr/bin/env bash
# The zip for Windows users: a folder intro/ with both programs, the Windows
# README and the two manuals as plain text, all text with CRLF line ends.
# usage: windows-zip.sh ZIP INTRO_EXE INTRO_CAPTURE_EXE DOCS_FOLDER
set -euo pipefail

zip=$(realpath -m "$1")
intro=$2
capture=$3
docs=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/intro"
# Without the debugging information, which only a developer's build needs.
x86_64-w64-mingw32-strip -o "$work/intro/intro.exe" "$intro"
x86_64-w64-mingw32-strip -o "$work/intro/intro-capture.exe" "$capture"
crlf() { sed 's/\r*$/\r/'; }
crlf <"$docs/README-windows.txt" >"$work/intro/README.txt"
# Plain ASCII, no bold or underline by overstriking: readable in Notepad.
for manual in intro.6 intro-capture.1; do
  LC_ALL=C groff -man -Tascii -P-cbou "$docs/$manual" | crlf >"$work/intro/${manual%.*}.txt"
done
# The same bytes for the same files: fixed times, no extra attributes.
touch -d 2000-01-01T00:00:00Z "$work/intro" "$work/intro"/*
rm -f "$zip.new"
(cd "$work" && zip -q -X -r "$zip.new" intro)
mv "$zip.new" "$zip"
