#!/usr/bin/env python3
"""intro.exe under Wine on a private Xvfb screen, through the cases of the
Linux program's end-to-end test (intro_end_to_end.py) that mean the same on
Windows: the picture, keys, a close request from the window manager, no
display. The Wine prefix is the test's own, made in FOLDER on first use.

usage: intro_under_wine.py WINE_RUN FOLDER INTRO_EXE SEND_CLOSE_REQUEST [SLOWNESS]

WINE_RUN is scripts/wine-run.sh; SLOWNESS multiplies the time limits.
Prints one line per case and a closing count; exits 1 if any case failed.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from intro_end_to_end import run_cases  # noqa: E402


def cases_of(harness):
    return [
        ("picture, lone modifiers, then a key", harness.picture_modifiers_and_key),
        ("close request from the window manager", harness.close_request),
        ("no display", harness.no_display),
    ]


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, folder, intro_exe, closer = (os.path.abspath(a) for a in sys.argv[1:5])
    slowness = float(sys.argv[5]) if len(sys.argv) == 6 else 1.0
    prefix = os.path.join(folder, "wine")
    # A prefix of its own: Wine's desktop process keeps the display of the
    # first program that started it, and the other tests run with none.
    os.makedirs(folder, exist_ok=True)
    subprocess.run([wine_run, prefix], check=True, stdin=subprocess.DEVNULL)
    # The harness starts a program with no arguments; under Wine it takes one
    # exec after another, so the process it signals is the program's.
    launcher = os.path.join(folder, "intro")
    with open(launcher, "w") as f:
        f.write(f"#!/bin/sh\nexec '{wine_run}' '{prefix}' '{intro_exe}' \"$@\"\n")
    os.chmod(launcher, 0o755)
    try:
        return run_cases(launcher, closer, slowness, cases_of)
    finally:
        # Its server would keep the display of this run's Xvfb, now gone.
        subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": prefix}, stdin=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(main())
