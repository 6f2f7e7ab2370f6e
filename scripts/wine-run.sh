#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix PREFIX, made on first use
# (about ten seconds); with no program, only makes it.
# usage: wine-run.sh PREFIX [PROGRAM [ARGUMENT...]]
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
[[ $# -eq 0 ]] || exec wine "$@"
