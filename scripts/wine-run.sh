#!/usr/bin/env bash
# Runs Windows programs under Wine in the prefix PREFIX, made on first use
# (about ten seconds).
#
# usage: wine-run.sh PREFIX PROGRAM [ARGUMENT...]
#        wine-run.sh PREFIX          only makes the prefix
#        wine-run.sh PREFIX start    its server and services stay up until stop
#        wine-run.sh PREFIX stop
#
# Without start, Wine brings up its server and services (explorer,
# services.exe and the like) for each program and takes them down a few
# seconds after it ends; they hold on to the standard output and error of the
# program that started them, so a reader of those waits as long. start keeps
# one set up, on /dev/null.
#
# The prefix is quiet (no Wine debug output) and its X11 driver leaves
# windows unmanaged, so that a full-screen window needs no window manager to
# cover the screen or to close at once.
set -euo pipefail

WINEPREFIX=$(realpath -m "$1")
export WINEPREFIX
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No offer to install Mono or Gecko, which nothing here needs.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [[ ${1-} == stop ]]; then
  exec wineserver -k
fi

if [[ ! -f $WINEPREFIX/ready ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/ready ]]; then
      rm -rf "$WINEPREFIX"
      DISPLAY= wineboot --init >/dev/null 2>&1
      DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      wineserver --wait
      touch "$WINEPREFIX/ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

if [[ ${1-} == start ]]; then
  # One already running (another start) is used as it is.
  wineserver --persistent </dev/null >/dev/null 2>&1 || true
  exec wine cmd /c exit </dev/null >/dev/null 2>&1
fi
[[ $# -eq 0 ]] || exec wine "$@"
