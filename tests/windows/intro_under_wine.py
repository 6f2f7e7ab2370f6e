#!/usr/bin/env python3
"""intro.exe under Wine on a private Xvfb screen, with the cases of the Linux
program's end-to-end and command-line tests that mean the same on Windows:
its picture on the software and the GPU path, the keys that end it and those
that do not, a close request from the window manager, Ctrl-C, no display, a
screen that is not there; and a failure in a message box. The Wine prefix is
the test's own, made in FOLDER on first use.

usage: intro_under_wine.py WINE_RUN FOLDER INTRO_EXE SEND_CLOSE_REQUEST [SLOWNESS]

WINE_RUN is scripts/wine-run.sh; SLOWNESS multiplies the time limits.
"""

import os
import pty
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sdl"))
import intro_desktop  # noqa: E402
import intro_end_to_end  # noqa: E402
import intro_harness  # noqa: E402
from intro_harness import IntroTestCase, check, main, run, stop  # noqa: E402

# Windows ends lines of text with CR LF; the checks read them as lines.
printed_on_windows = intro_harness.Intro.printed
intro_harness.Intro.printed = lambda intro: tuple(s.replace(b"\r\n", b"\n") for s in printed_on_windows(intro))


class UnderWine(IntroTestCase):

    # As on Linux. Without an X server, Wine has no display for SDL.
    linux = intro_end_to_end.EndToEnd
    test_picture_lone_modifiers_then_a_key = linux.test_picture_lone_modifiers_then_a_key
    ends_on = linux.ends_on
    test_close_request_from_the_window_manager = linux.test_close_request_from_the_window_manager
    test_no_display = linux.test_no_display
    # Wine turns SIGINT into Ctrl-C, which SDL takes as a request to quit.
    test_sigint = linux.test_sigint

    def test_software_and_gpu_paths_alike(self):
        # The GPU path is Direct3D, which Wine draws with OpenGL on llvmpipe.
        self.detail(intro_desktop.both_paths_alike(self.harness))

    def test_failure_in_a_message_box_when_the_console_is_its_own(self):
        """Started with a console of its own, as from Explorer: a failure to
        start shows in a message box, and OK ends it with status 1."""
        h = self.harness
        env = dict(h.env, SDL_VIDEODRIVER="none")  # SDL cannot start
        master, slave = pty.openpty()  # Wine makes the terminal its console
        intro = subprocess.Popen([h.intro_path], env=env, stdin=slave, stdout=slave, stderr=slave,
                                 start_new_session=True)
        os.close(slave)
        try:
            # With SDL not started, the one window named intro is the box.
            deadline = time.monotonic() + 60 * h.slowness
            box = []
            while not box:
                check(intro.poll() is None, f"ended with status {intro.returncode} and no message box")
                check(time.monotonic() < deadline, "no message box")
                box = run(["xdotool", "search", "--onlyvisible", "--name", "^intro$"], h.env).stdout.split()
                time.sleep(0.05)
            run(["xdotool", "key", "Return"], h.env)  # OK
            check(intro.wait(10 * h.slowness) == 1, f"status {intro.returncode} after OK, not 1")
            written = b""
            while select.select([master], [], [], 0)[0]:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                written += chunk
            check(b"intro" not in written, f"wrote {written[-300:]!r} on its console")
            self.detail("message box shown; OK ended it with status 1")
        finally:
            stop(intro)
            os.close(master)

    def test_a_screen_that_is_not_there(self):
        self.detail(intro_desktop.missing_display(self.harness))


def run_tests():
    if len(sys.argv) not in (5, 6):
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, folder, intro_exe, closer = (os.path.abspath(a) for a in sys.argv[1:5])
    slowness = sys.argv[5:]
    prefix = os.path.join(folder, "wine")
    # A prefix of its own: Wine's desktop process keeps the display of the
    # program that started it, and the other tests run with none.
    os.makedirs(folder, exist_ok=True)
    subprocess.run([wine_run, prefix], check=True, stdin=subprocess.DEVNULL)
    # The harness starts a program with no arguments; each step here is an
    # exec, so the process it signals and waits for is the program's.
    with tempfile.TemporaryDirectory(prefix="intro_wine_") as scratch:
        launcher = os.path.join(scratch, "intro")
        with open(launcher, "w") as f:
            f.write(f"#!/bin/sh\nexec '{wine_run}' '{prefix}' '{intro_exe}' \"$@\"\n")
        os.chmod(launcher, 0o755)
        sys.argv[1:] = [launcher, closer] + slowness
        try:
            return main(UnderWine, __doc__, with_closer=True)
        finally:
            # Its server would keep the display of this run's Xvfb, now gone.
            subprocess.run([wine_run, prefix, "stop"], stdin=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(run_tests())
