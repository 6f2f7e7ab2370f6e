#!/usr/bin/env python3
"""The real intro in a real window on a private Xvfb screen: its picture, the
keys that end it and those that do not, hiding and resizing, a close request
from the window manager, signals, and no display at all.

usage: intro_end_to_end.py INTRO SEND_CLOSE_REQUEST [SLOWNESS]

SLOWNESS multiplies the time limits, for builds that run slower (sanitizers).
"""

import signal
import sys
import tempfile
import time

from intro_harness import (SCREEN_HEIGHT, SCREEN_WIDTH, IntroTestCase, check, check_picture, main, picture_bytes,
                           run, screenshot, settled_picture, stop)


class EndToEnd(IntroTestCase):

    def test_picture_lone_modifiers_then_a_key(self):
        h = self.harness
        intro = h.start()
        try:
            h.window_of(intro)
            first, rect = settled_picture(h.env)
            time.sleep(1)
            second, _ = settled_picture(h.env)
            check(picture_bytes(first, rect) != picture_bytes(second, rect), "two screenshots a second apart are alike")

            for key in ("Shift_L", "Shift_R", "Control_L", "Alt_L", "Super_L", "Caps_Lock", "Num_Lock"):
                run(["xdotool", "key", key], h.env)
            h.check_still_running(intro, "lone Shift, Ctrl, Alt, Super and lock keys")
            run(["xdotool", "key", "Caps_Lock", "Num_Lock"], h.env)  # back as they were
            h.check_still_running(intro, "the lock keys again")

            start = time.monotonic()
            run(["xdotool", "key", "a"], h.env)
            h.check_ends_cleanly(intro, "the key a")
            self.detail(f"picture {rect[2]}x{rect[3]} at {rect[0]},{rect[1]}; "
                        f"ended {time.monotonic() - start:.2f} s after a key")
        finally:
            stop(intro.process)

    def test_hidden_shown_resized_then_sigterm(self):
        h = self.harness
        intro = h.start()
        try:
            window = h.window_of(intro)
            run(["xdotool", "windowunmap", "--sync", window], h.env)
            h.check_still_running(intro, "being hidden")
            run(["xdotool", "windowmap", "--sync", window], h.env)
            h.check_still_running(intro, "being shown again")
            check_picture(screenshot(h.env), (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), crisp=True)

            run(["xdotool", "windowsize", "--sync", window, "800", "600"], h.env)
            h.check_still_running(intro, "being resized")
            small = check_picture(screenshot(h.env), (0, 0, 800, 600), crisp=False)
            check(small == (0, 0, 800, 600), f"resized picture at {small}")

            start = time.monotonic()
            intro.process.send_signal(signal.SIGTERM)
            h.check_ends_cleanly(intro, "SIGTERM")
            self.detail(f"drawn again after hiding and at 800x600; ended {time.monotonic() - start:.2f} s after SIGTERM")
        finally:
            stop(intro.process)

    def ends_on(self, what, action):
        """Starts the intro, does action(intro, window) once its window shows,
        and checks that it ends cleanly after that."""
        h = self.harness
        intro = h.start()
        try:
            window = h.window_of(intro)
            start = time.monotonic()
            action(intro, window)
            h.check_ends_cleanly(intro, what)
            self.detail(f"ended {time.monotonic() - start:.2f} s after {what}")
        finally:
            stop(intro.process)

    def test_close_request_from_the_window_manager(self):
        def send(intro, window):
            result = run([self.harness.closer_path, window], self.harness.env)
            check(result.returncode == 0, "close request not sent: " + result.stderr.decode(errors="replace"))
        self.ends_on("a close request", send)

    def test_sigint(self):
        self.ends_on("SIGINT", lambda intro, window: intro.process.send_signal(signal.SIGINT))

    def test_no_display(self):
        h = self.harness
        env = {k: v for k, v in h.env.items() if k != "DISPLAY"}
        # A login without a display server: a runtime folder, nothing in it.
        env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(dir=h.folder)
        intro = h.start(env)
        try:
            check(intro.wait(30 * h.slowness) is not None, "still running without a display")
            check(intro.process.returncode == 1, f"exit status {intro.process.returncode}, not 1")
            out, err = intro.printed()
            lines = err.decode(errors="replace").splitlines()
            check(out == b"", f"printed {out[:200]!r} on standard output")
            check(len(lines) == 1 and lines[0].startswith("intro: "), f"standard error was {err[:500]!r}")
            self.detail(lines[0])
        finally:
            stop(intro.process)

    def test_offscreen_driver_when_asked_for(self):
        h = self.harness
        env = {k: v for k, v in h.env.items() if k != "DISPLAY"}
        env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(dir=h.folder)
        env["SDL_VIDEODRIVER"] = "offscreen"
        intro = h.start(env)
        try:
            check(intro.wait(2 * h.slowness) is None, "ended on the offscreen driver: %r" % (intro.printed(),))
            intro.process.send_signal(signal.SIGTERM)
            h.check_ends_cleanly(intro, "SIGTERM")
            self.detail("ran with SDL_VIDEODRIVER=offscreen until SIGTERM")
        finally:
            stop(intro.process)


if __name__ == "__main__":
    sys.exit(main(EndToEnd, __doc__, with_closer=True))
