#!/usr/bin/env python3
"""The real intro under Xvfb with a game controller and a touchscreen, which
Xvfb has not: SDL's virtual joystick and a finger put into SDL's event queue,
driven through the library virtual_pad.cpp loaded into the intro. Any button
ends it as a key does and the sticks and triggers do not; a button held as the
controller comes counts once pressed again; a finger ends it and a mouse click
does not; in another program's window, as a screensaver, none of them does.

usage: intro_controllers.py INTRO OWN_WINDOW VIRTUAL_PAD [SLOWNESS]

SLOWNESS multiplies the time limits, for builds that run slower (sanitizers).
"""

import os
import signal
import sys
import time
import unittest

from intro_desktop import OwnWindow, picture_in
from intro_harness import SCREEN_HEIGHT, SCREEN_WIDTH, IntroTestCase, check, run, start_xvfb, stop

FULL_SCREEN = (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
# Every axis to both ends and back: sticks 0 to 3, triggers 4 and 5.
AXES_MOVED = [f"axis {axis} {value}" for axis in range(6) for value in (32767, -32768, 0)]


class Pad:
    """The commands for the library in one run of the intro, and its log."""

    def __init__(self, folder, name):
        self.fifo = os.path.join(folder, name + ".pad")
        self.log = os.path.join(folder, name + ".pad.log")
        os.mkfifo(self.fifo)
        # Read and write, so that neither end waits for the other to open.
        self.fd = os.open(self.fifo, os.O_RDWR | os.O_NONBLOCK)
        self.sent = 0

    def env(self, env):
        # The sanitizers' runtime would have to come first among the libraries.
        sanitizer = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
        env = dict(env, INTRO_TEST_PAD=self.fifo, INTRO_TEST_PAD_LOG=self.log, ASAN_OPTIONS=sanitizer)
        # Under qemu-user the library is the emulated program's, not qemu's own.
        if env.get("INTRO_EMULATOR"):
            env["QEMU_SET_ENV"] = "LD_PRELOAD=" + Controllers.pad_path
        else:
            env["LD_PRELOAD"] = Controllers.pad_path
        return env

    def send(self, *lines):
        os.write(self.fd, "".join(line + "\n" for line in lines).encode())
        self.sent += len(lines)

    def done(self, intro, seconds):
        """Waits until the intro has carried out every line sent."""
        deadline = time.monotonic() + seconds
        while True:
            done = []
            if os.path.exists(self.log):
                with open(self.log) as log:
                    done = log.read().splitlines()
            failed = [line for line in done if not line.startswith("done ")]
            check(not failed, f"the pad failed: {failed}")
            if len(done) >= self.sent:
                return
            check(intro.running(), f"ended before it had read {self.sent - len(done)} of the pad's lines")
            check(time.monotonic() < deadline, f"{self.sent - len(done)} of the pad's lines not read")
            time.sleep(0.02)

    def close(self):
        os.close(self.fd)


class Controllers(IntroTestCase):
    own_window_path = pad_path = None

    def setUp(self):
        self.harness.own_window_path = self.own_window_path

    def run_with_pad(self, before=(), args=(), env=None):
        """The intro full-screen with a pad, which has carried out before
        (lines sent before it started) once it shows its first frame."""
        harness = self.harness
        pad = Pad(harness.folder, f"pad{harness.runs + 1}")
        self.addCleanup(pad.close)
        pad.send(*before)
        intro = harness.start(pad.env(harness.env if env is None else env), args=args)
        self.addCleanup(stop, intro.process)
        return intro, pad

    def after(self, intro, pad, *lines):
        pad.send(*lines)
        pad.done(intro, 10 * self.harness.slowness)

    def test_any_button_of_a_controller_plugged_in_ends_it_and_sticks_do_not(self):
        """Plugged in once the intro runs; each button in a run of its own."""
        took = []
        for button in range(15):  # A, B, X, Y, Back, Guide, Start, the sticks, shoulders and pad
            with self.subTest(button=button):
                intro, pad = self.run_with_pad()
                self.harness.window_of(intro)
                self.after(intro, pad, "attach", *AXES_MOVED)
                self.harness.check_still_running(intro, "plugging in a pad and moving its sticks and triggers")
                start = time.monotonic()
                pad.send(f"press {button}")
                self.harness.check_ends_cleanly(intro, f"button {button}")
                took.append(time.monotonic() - start)
        self.detail(f"each of 15 buttons ends it, at most {max(took):.2f} s after; sticks and triggers do not")

    def test_a_button_held_as_the_controller_comes_counts_when_pressed_again(self):
        intro, pad = self.run_with_pad(before=["attach", "press 0"])
        self.harness.window_of(intro)
        pad.done(intro, 10 * self.harness.slowness)
        self.harness.check_still_running(intro, "a button held as the pad came")
        self.after(intro, pad, "release 0")
        self.harness.check_still_running(intro, "letting it go")
        pad.send("press 0")
        self.harness.check_ends_cleanly(intro, "pressing it again")

    def test_a_finger_ends_it_and_a_mouse_click_does_not(self):
        intro, pad = self.run_with_pad()
        self.harness.window_of(intro)
        run(["xdotool", "mousemove", "640", "512", "click", "1"], self.harness.env)
        self.harness.check_still_running(intro, "a mouse click")
        pad.send("touch")
        self.harness.check_ends_cleanly(intro, "a finger down")

    def test_not_read_as_a_screensaver(self):
        """In another program's window, as keys are not: its owner ends the run."""
        found = []
        for how in ("--window-id", "XSCREENSAVER_WINDOW", "-root"):
            with self.subTest(how=how):
                harness, xvfb = self.harness, None
                env = dict(harness.env)
                if how == "-root":
                    # Its own X server, whose root window keeps the picture.
                    harness.runs += 1
                    xvfb, display = start_xvfb(harness.folder, f"xvfb{harness.runs}.log")
                    self.addCleanup(stop, xvfb)
                    env["DISPLAY"] = display
                    area, owner = FULL_SCREEN, None
                else:
                    area, owner = (100, 60, 960, 600), OwnWindow(harness, 100, 60, 960, 600)
                    self.addCleanup(owner.close)
                args = ["-root"] if how == "-root" else []
                if how == "--window-id":
                    args = ["--window-id", str(owner.id)]
                elif how == "XSCREENSAVER_WINDOW":
                    env["XSCREENSAVER_WINDOW"] = hex(owner.id)
                intro, pad = self.run_with_pad(args=args, env=env)
                picture_in(harness, intro, area, env=env)
                self.after(intro, pad, "attach", *AXES_MOVED, "press 0", "release 0", "press 1", "touch")
                harness.check_still_running(intro, "a pad's buttons and a finger")
                intro.process.send_signal(signal.SIGTERM)
                harness.check_ends_cleanly(intro, "SIGTERM")
                found.append(how)
                if owner is not None:
                    owner.close()
                if xvfb is not None:
                    stop(xvfb)
        self.detail(f"buttons, sticks and a finger ignored in {', '.join(found)}; SIGTERM ends it")


def main():
    arguments = sys.argv[1:]
    if len(arguments) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    Controllers.intro_path, Controllers.own_window_path, Controllers.pad_path = map(os.path.abspath, arguments[:3])
    Controllers.slowness = float(arguments[3]) if len(arguments) > 3 else 1.0
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
