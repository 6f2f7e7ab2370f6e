#!/usr/bin/env bash
# The zip for Windows users: a folder intro/ with both programs, the Windows
# README and the two manuals as plain text, INTRO.COM with its DOSBox
# settings, the licence and, in licenses/, the notices of the libraries that
# the programs hold; all text with CRLF line ends.
# usage: windows-zip.sh ZIP INTRO_EXE INTRO_CAPTURE_EXE DOCS_FOLDER INTRO_COM DOSBOX_CONF LICENSE
set -euo pipefail

zip=$(realpath -m "$1")
intro=$2
capture=$3
docs=$4
intro_com=$5
dosbox_conf=$6
licence=$7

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
cp "$intro_com" "$work/intro/INTRO.COM"
crlf <"$dosbox_conf" >"$work/intro/dosbox.conf"
crlf <"$licence" >"$work/intro/LICENSE.txt"
# The programs are linked statically with these, built from the Debian source
# packages whose copyright files the Debian packages below carry.
mkdir "$work/intro/licenses"
for notice in SDL2:libsdl2-dev giflib:libgif-dev libpng:libpng-dev zlib:libz-mingw-w64-dev \
              mingw-w64:mingw-w64-x86-64-dev gcc-runtime:gcc-mingw-w64-x86-64-posix-runtime; do
  crlf <"/usr/share/doc/${notice#*:}/copyright" >"$work/intro/licenses/${notice%%:*}.txt"
done
# The same bytes for the same files: fixed times, no extra attributes.
touch -d 2000-01-01T00:00:00Z "$work/intro" "$work/intro"/* "$work/intro/licenses"/*
rm -f "$zip.new"
(cd "$work" && zip -q -X -r "$zip.new" intro)
mv "$zip.new" "$zip"
