#!/usr/bin/env python3
"""The real intro under faults: its standard input closed or empty, and its X
server killed under it.

usage: intro_faults.py INTRO [SLOWNESS]

SLOWNESS multiplies the time limits, for builds that run slower (sanitizers).
"""

import os
import select
import signal
import subprocess
import sys
import termios
import time

from intro_harness import (SCREEN_HEIGHT, SCREEN_WIDTH, STDIN_CLOSED, IntroTestCase, check, check_picture, main,
                           picture_bytes, run, screenshot, start_xvfb, stop)


def keyboard_is_the_windows(harness, stdin):
    """With nothing to read on standard input the intro animates as ever, and
    a key in its window ends it."""
    intro = harness.start(stdin=stdin)
    try:
        harness.window_of(intro)
        screen = (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
        first = screenshot(harness.env)
        rect = check_picture(first, screen, crisp=True)
        harness.check_still_running(intro, "starting")
        second = screenshot(harness.env)
        check(picture_bytes(first, rect) != picture_bytes(second, rect), "the picture stands still")
        start = time.monotonic()
        run(["xdotool", "key", "a"], harness.env)
        harness.check_ends_cleanly(intro, "the key a")
        return f"animated; ended {time.monotonic() - start:.2f} s after a key"
    finally:
        stop(intro.process)


def x_server_lost(harness, how, hidden):
    """The intro's own X server ended by the signal how, while the window shows
    or is hidden: the intro ends within a second (times SLOWNESS) with status 1
    and one line on standard error, and leaves its terminal as it was."""
    harness.runs += 1
    xvfb, display = start_xvfb(harness.folder, f"xvfb{harness.runs}.log")
    env = dict(harness.env, DISPLAY=display)
    terminal, terminal_side = os.openpty()
    try:
        settings = termios.tcgetattr(terminal_side)
        intro = harness.start(env, stdin=terminal_side)
        try:
            window = harness.window_of(intro, env)
            if hidden:
                run(["xdotool", "windowunmap", "--sync", window], env)
                harness.check_still_running(intro, "being hidden")
            start = time.monotonic()
            xvfb.send_signal(how)
            limit = 1.0 * harness.slowness
            took = intro.wait(limit)
            check(took is not None, f"still running {limit:.1f} s after its X server ended")
            took = time.monotonic() - start
            out, err = intro.printed()
            status = intro.process.returncode
            check(status == 1, f"exit status {status}, not 1; standard error {err[:500]!r}")
            check(out == b"", f"printed {out[:200]!r} on standard output")
            lines = err.split(b"\n")
            check(len(lines) == 2 and lines[1] == b"" and lines[0].startswith(b"intro: ")
                  and display.encode() in lines[0] and b"\r" not in lines[0],
                  f"standard error was {err[:500]!r}, not one line naming {display}")
            check(termios.tcgetattr(terminal_side) == settings, "terminal settings changed")
            check(not select.select([terminal], [], [], 0)[0], "wrote to the terminal")
            return f"ended {took:.2f} s after, status 1: {lines[0].decode(errors='replace')}"
        finally:
            stop(intro.process)
    finally:
        stop(xvfb)
        os.close(terminal)
        os.close(terminal_side)


class Faults(IntroTestCase):

    def test_standard_input_closed_then_a_key(self):
        self.detail(keyboard_is_the_windows(self.harness, STDIN_CLOSED))

    def test_standard_input_from_dev_null_then_a_key(self):
        self.detail(keyboard_is_the_windows(self.harness, subprocess.DEVNULL))

    def test_x_server_killed_while_drawing(self):
        self.detail(x_server_lost(self.harness, signal.SIGKILL, hidden=False))

    def test_x_server_shut_down_while_drawing(self):
        self.detail(x_server_lost(self.harness, signal.SIGTERM, hidden=False))

    def test_x_server_killed_while_the_window_is_hidden(self):
        self.detail(x_server_lost(self.harness, signal.SIGKILL, hidden=True))


if __name__ == "__main__":
    sys.exit(main(Faults, __doc__))
