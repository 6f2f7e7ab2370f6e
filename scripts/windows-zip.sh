#!/usr/bin/env bash
# The zip for Windows users: a folder intro/ with the programs and the screen
# saver, intro.txt on them for Windows and intro-capture's manual as plain
# text, INTRO.COM with its DOSBox settings, the licence and, in licenses/, the
# notices of the libraries that the programs hold; all text with CRLF line
# ends.
# usage: windows-zip.sh ZIP INTRO_EXE INTRO_SCR INTRO_CAPTURE_EXE DOCS_FOLDER INTRO_COM DOSBOX_CONF LICENSE
set -euo pipefail

zip=$(realpath -m "$1")
intro=$2
saver=$3
capture=$4
docs=$5
intro_com=$6
dosbox_conf=$7
licence=$8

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
