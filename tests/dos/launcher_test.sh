#!/usr/bin/env bash
# intro-dos as installed, with a stand-in for DOSBox first on the PATH that
# records how it was started: --help and --version answer as intro's do,
# without DOSBox; other options go to DOSBox after INTRO.COM and its
# settings; where no window can be opened (no DISPLAY, or no X server on
# it), one line and status 1 come before DOSBox starts, and otherwise DOSBox
# is kept to X11 (where SDL_VIDEODRIVER names no other driver of its SDL),
# so that it never draws as text over the terminal.
# usage: launcher_test.sh INTRO_DOS VERSION
set -euo pipefail

intro_dos=$1
version=$2
share=$(dirname "$(readlink -f "$intro_dos")")/../share/intro
fail() { echo "launcher test: $*" >&2; exit 1; }
work=$(mktemp -d)
xvfb=
trap '[[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/dosbox" <<EOF
#!/bin/sh
{ echo "video=\${SDL_VIDEODRIVER-} audio=\${SDL_AUDIODRIVER-}"; printf '%s\n' "\$@"; } >"$work/dosbox-ran"
EOF
chmod +x "$work/bin/dosbox"

# A display that an X server listens on, and one that none does.
Xvfb -displayfd 3 -noreset -screen 0 320x240x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
live=:$(head -n 1 "$work/display")
[[ $live != : ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
dead=:$(($(head -n 1 "$work/display") + 1))
while [[ -e /tmp/.X11-unix/X${dead#:} ]]; do dead=:$((${dead#:} + 1)); done

help_start="usage: intro-dos [DOSBox options]"
started="-conf|$share/dosbox.conf|$share/INTRO.COM|-exit"
# arguments | environment | status | standard output (first line) | one line on standard error | DOSBox's arguments
cases=(
  "--help|DISPLAY=$live|0|$help_start||"
  "-h|DISPLAY=$live|0|$help_start||"
  "-fullscreen --help|DISPLAY=$live|0|$help_start||"
  "--help||0|$help_start||"
  "--version|DISPLAY=$live|0|intro-dos $version||"
  "--version||0|intro-dos $version||"
  "|DISPLAY=$live|0|||video=x11 audio=dummy|$started"
  "-fullscreen|DISPLAY=$live|0|||video=x11 audio=dummy|$started|-fullscreen"
  "-version|DISPLAY=$live|0|||video=x11 audio=dummy|$started|-version"
  "-fullscreen||1||intro-dos: no window can be opened: DISPLAY is not set (DOSBox needs an X display)|"
  "|DISPLAY=$dead|1||intro-dos: no window can be opened: no X server answers on DISPLAY=$dead|"
  "|DISPLAY=$dead.0|1||intro-dos: no window can be opened: no X server answers on DISPLAY=$dead.0|"
  "|DISPLAY=unix$dead|1||intro-dos: no window can be opened: no X server answers on DISPLAY=unix$dead|"
  "|DISPLAY=$live.0|0|||video=x11 audio=dummy|$started"
  "|SDL_VIDEODRIVER=dummy|0|||video=dummy audio=dummy|$started"
  "|DISPLAY=$live SDL_VIDEODRIVER=wayland|0|||video=x11 audio=dummy|$started"
  "|SDL_VIDEODRIVER=wayland,x11|1||intro-dos: no window can be opened: DISPLAY is not set (DOSBox needs an X display)|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments environment status out err ran <<<"$case"
  rm -f "$work/dosbox-ran"
  read -r -a argv <<<"$arguments"
  got=0
  # shellcheck disable=SC2086 # the case's assignments, one a word
  env -u DISPLAY -u SDL_VIDEODRIVER PATH="$work/bin:$PATH" $environment \
    "$intro_dos" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null || got=$?
  what="intro-dos $arguments${environment:+ with $environment}"
  [[ $got -eq $status ]] || fail "$what: status $got, not $status; it said $(cat "$work/out" "$work/err")"
  [[ $(head -n 1 "$work/out") == "$out" ]] || fail "$what: printed '$(head -n 1 "$work/out")', not '$out'"
  if [[ -n $err ]]; then
    [[ $(cat "$work/err") == "$err" ]] || fail "$what: said '$(cat "$work/err")', not the one line '$err'"
  else
    [[ ! -s $work/err ]] || fail "$what: said $(cat "$work/err")"
  fi
  if [[ -n $ran ]]; then
    [[ -f $work/dosbox-ran ]] || fail "$what: DOSBox was not started"
    [[ $(paste -s -d '|' "$work/dosbox-ran") == "$ran" ]] ||
      fail "$what: DOSBox started as '$(paste -s -d '|' "$work/dosbox-ran")', not '$ran'"
  else
    [[ ! -f $work/dosbox-ran ]] || fail "$what: DOSBox was started"
  fi
done

# The help names the manual.
"$intro_dos" --help >"$work/out"
grep -q 'man 6 intro-dos' "$work/out" || fail "the help does not name the manual: $(cat "$work/out")"
