#!/usr/bin/env bash
# The zip for Windows users, unpacked as they would: the files it should
# hold and no others, text they can read in Notepad, programs that need no DLL
# beside Windows' own and that run.
# usage: package_test.sh ZIP WINE_RUN PREFIX
set -uo pipefail

zip=$1
wine_run=$(realpath "$2")
prefix=$(realpath -m "$3")
passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected=$'intro/\nintro/INTRO.COM\nintro/LICENSE.txt\nintro/dosbox.conf\nintro/intro-capture.exe\nintro/intro-capture.txt\nintro/intro.exe\nintro/intro.scr\nintro/intro.txt'
expected+=$'\nintro/licenses/\nintro/licenses/SDL2.txt\nintro/licenses/gcc-runtime.txt\nintro/licenses/giflib.txt\nintro/licenses/libpng.txt\nintro/licenses/mingw-w64.txt\nintro/licenses/zlib.txt'
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
if [[ $listed == "$expected" ]]; then pass "the zip holds the programs, the screen saver, intro.txt, the manual, INTRO.COM and the licences"
else fail "the zip holds: $(echo $listed)"; fi
unzip -q "$zip" -d "$work" || { fail "unzip"; exit 1; }
folder=$work/intro

bad_text=
for text in intro.txt intro-capture.txt LICENSE.txt dosbox.conf; do
  # Lines end in CR LF; plain ASCII; something in it.
  if [[ ! -s $folder/$text ]] || grep -q $'[^\r]$' "$folder/$text" || LC_ALL=C grep -q '[^[:print:][:space:]]' "$folder/$text"; then
    bad_text+=" $text"
  fi
done
if [[ -z $bad_text ]]; then pass "the text files are ASCII with CRLF line ends"
else fail "not ASCII text with CRLF line ends:$bad_text"; fi

# Every DLL that a program imports is one of Windows' own: Wine has it in system32.
missing=
for exe in intro.exe intro.scr intro-capture.exe; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$folder/$exe" | sed -n 's/^\tDLL Name: //p'); do
    [[ -n $(find "$prefix/drive_c/windows/system32" -maxdepth 1 -iname "$dll" -print -quit) ]] || missing+=" $exe:$dll"
  done
done
if [[ -z $missing ]]; then pass "the programs need only Windows' own DLLs"
else fail "DLLs that are not Windows' own:$missing"; fi

# intro.txt is the Windows one: the screen saver and how to install it, no
# Linux manual's signals or paths.
if grep -q 'right-click intro.scr' "$folder/intro.txt" && grep -q 'Windows folder' "$folder/intro.txt" &&
   ! grep -Eq 'SIGHUP|/usr/share|share/xscreensaver' "$folder/intro.txt"
then pass "intro.txt tells of the screen saver and its install, for Windows"
else fail "intro.txt is not the Windows one"; fi

# Windows lists screen savers by their string 1, and shows their version.
resources=$(x86_64-w64-mingw32-windres -i "$folder/intro.scr" -O rc 2>&1)
if grep -q '^  1, "Intro"$' <<<"$resources" && grep -q 'VALUE "FileVersion", "[0-9]' <<<"$resources" &&
   grep -q 'VALUE "OriginalFilename", "intro.scr"' <<<"$resources"
then pass "intro.scr has its name as string 1 and a version"
else fail "intro.scr's resources: $(head -c 300 <<<"$resources")"; fi
if [[ $(x86_64-w64-mingw32-objdump -p "$folder/intro.scr" | sed -n 's/^Subsystem[[:space:]]*//p') == *"Windows GUI"* ]]
then pass "intro.scr opens no console"
else fail "intro.scr is a console program"; fi

cd "$folder" || exit 1
"$wine_run" "$prefix" intro-capture.exe --format png --frames 3 -o still >"$work/out" 2>"$work/err"
status=$?
if [[ $status -eq 0 && ! -s $work/err ]] && for i in 0 1 2; do
     [[ $(head -c 8 "still-0000$i.png" 2>/dev/null | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || exit 1
   done; then pass "intro-capture.exe runs from the unpacked folder"
else fail "intro-capture.exe: status $status, $(head -c 300 "$work/err")"; fi

# A video driver that does not exist: SDL starts, says so, and intro ends
# with status 1, whatever display there is.
SDL_VIDEODRIVER=none "$wine_run" "$prefix" intro.exe >"$work/out" 2>"$work/err" </dev/null
status=$?
if [[ $status -eq 1 && ! -s $work/out && $(tr -d '\r' <"$work/err") == "intro: cannot start SDL: "* && $(wc -l <"$work/err") -eq 1 ]]
then pass "intro.exe runs from the unpacked folder and reports a failure to start in one line"
else fail "intro.exe: status $status, $(head -c 300 "$work/err")"; fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
