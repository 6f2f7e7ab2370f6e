#!/usr/bin/env bash
# The zip for Windows users: a folder intro/ with the programs and the screen
# saver, intro.txt on them for Windows and intro-capture's manual as plain
# text, all text with CRLF line ends.
# usage: windows-zip.sh ZIP INTRO_EXE INTRO_SCR INTRO_CAPTURE_EXE DOCS_FOLDER
set -euo pipefail

zip=$(realpath -m "$1")
intro=$2
saver=$3
capture=$4
docs=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/intro"
# Without the debugging information, which only a developer's build needs.
x86_64-w64-mingw32-strip -o "$work/intro/intro.exe" "$intro"
x86_64-w64-mingw32-strip -o "$work/intro/intro.scr" "$saver"
x86_64-w64-mingw32-strip -o "$work/intro/intro-capture.exe" "$capture"
crlf() { sed 's/\r*$/\r/'; }
crlf <"$docs/README-windows.txt" >"$work/intro/intro.txt"
# Plain ASCII, no bold or underline by overstriking: readable in Notepad.
LC_ALL=C groff -man -Tascii -P-cbou "$docs/intro-capture.1" | crlf >"$work/intro/intro-capture.txt"
# The same bytes for the same files: fixed times, no extra attributes.
touch -d 2000-01-01T00:00:00Z "$work/intro" "$work/intro"/*
rm -f "$zip.new"
(cd "$work" && zip -q -X -r "$zip.new" intro)
mv "$zip.new" "$zip"
