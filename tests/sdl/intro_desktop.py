#!/usr/bin/env python3
"""The real intro's command line at work under Xvfb, with the helpers of
intro_end_to_end.py: in a window of its own before and after a resize, on a
screen that is not there, in a window of another program as a screensaver,
on the software and the GPU path (OpenGL on llvmpipe stands in for a graphics
card), and its failures in one line.

usage: intro_desktop.py INTRO OWN_WINDOW [SLOWNESS]

SLOWNESS multiplies the time limits, for builds that run slower (sanitizers).
"""

import os
import signal
import subprocess
import sys
import time

from intro_harness import (SCREEN_HEIGHT, SCREEN_WIDTH, Failure, IntroTestCase, check, check_picture, close_helper,
                           gpu_path_unchecked, main, run, screenshot, start_xvfb, stop)

FULL_SCREEN = (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)


def geometry(env, window):
    """(x, y, width, height) of a window, from xdotool."""
    fields = dict(line.split("=", 1) for line in
                  run(["xdotool", "getwindowgeometry", "--shell", str(window)], env).stdout.decode().split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def window_named_intro(harness, intro):
    deadline = time.monotonic() + 60 * harness.slowness
    while True:
        check(intro.running(), "ended before its window showed: %r" % (intro.printed(),))
        check(time.monotonic() < deadline, "no visible window")
        found = run(["xdotool", "search", "--onlyvisible", "--name", "^intro$"], harness.env).stdout.split()
        if found:
            return found[0].decode()
        time.sleep(0.05)


def picture_in(harness, intro, area, crisp=False, env=None):
    """Waits until the screen (of harness.env's display, or env's) shows the
    intro's picture in area, as check_picture sees it, and returns the
    picture's rectangle."""
    deadline = time.monotonic() + 30 * harness.slowness
    while True:
        check(intro.running(), "ended before it drew: %r" % (intro.printed(),))
        try:
            return check_picture(screenshot(harness.env if env is None else env), area, crisp)
        except Failure:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


def check_fails(harness, intro, status, lines_wanted):
    """It ends by itself with status and prints lines_wanted lines on standard
    error, nothing on standard output; returns those lines."""
    check(intro.wait(30 * harness.slowness) is not None, "still running")
    out, err = intro.printed()
    lines = err.decode(errors="replace").split("\n")
    check(intro.process.returncode == status, f"exit status {intro.process.returncode}, not {status}: {err[:500]!r}")
    check(out == b"", f"printed {out[:200]!r} on standard output")
    check(len(lines) == lines_wanted + 1 and lines[-1] == "" and lines[0].startswith("intro: "),
          f"standard error was {err[:500]!r}, not {lines_wanted} line(s)")
    return lines[:-1]


class OwnWindow:
    """A window that the test owns, as a screensaver does."""

    def __init__(self, harness, x, y, width, height):
        self.process = subprocess.Popen([harness.own_window_path, str(x), str(y), str(width), str(height)],
                                        env=harness.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline()
        check(line.strip().isdigit(), f"own_window printed {line!r}")
        self.id = int(line)

    def close(self):
        close_helper(self.process)

    def destroy(self):
        """Destroys the window and ends, as a screensaver daemon does."""
        self.process.stdin.close()

    def die(self):
        """Ends without a word, as a crashed daemon does: the X server destroys the window."""
        self.process.kill()


def window_then_resized(harness):
    intro = harness.start(args=["--window=800x500"])
    try:
        window = window_named_intro(harness, intro)
        area = geometry(harness.env, window)
        check(area[2:] == (800, 500), f"window is {area[2]}x{area[3]}, not 800x500")
        wide = picture_in(harness, intro, area)
        check(wide[2:] == (667, 500), f"picture {wide[2]}x{wide[3]} in 800x500")
        run(["xdotool", "windowsize", "--sync", window, "480", "640"], harness.env)
        area = geometry(harness.env, window)
        check(area[2:] == (480, 640), f"window is {area[2]}x{area[3]} after the resize")
        tall = picture_in(harness, intro, area)
        check(tall[2:] == (480, 360), f"picture {tall[2]}x{tall[3]} in 480x640")
        run(["xdotool", "key", "a"], harness.env)
        harness.check_ends_cleanly(intro, "the key a")
        return f"picture {wide[2]}x{wide[3]} in 800x500, then {tall[2]}x{tall[3]} in 480x640; ended on a key"
    finally:
        stop(intro.process)


def default_window(harness):
    intro = harness.start(args=["--window"])
    try:
        window = window_named_intro(harness, intro)
        area = geometry(harness.env, window)
        # Three times 320x240 leaves a tenth of the 1280x1024 screen free; four would not.
        check(area[2:] == (960, 720), f"window is {area[2]}x{area[3]}, not 960x720")
        rect = picture_in(harness, intro, area)
        check(rect == area, f"picture at {rect}, not filling the 4:3 window at {area}")
        intro.process.send_signal(signal.SIGTERM)
        harness.check_ends_cleanly(intro, "SIGTERM")
        return f"960x720 at {area[0]},{area[1]}, filled"
    finally:
        stop(intro.process)


def refused(harness, args, said):
    """A screen or a window that is not there: one line, the usage, status 2."""
    intro = harness.start(args=args)
    try:
        lines = check_fails(harness, intro, 2, 2)
        check(lines[0] == said, f"said {lines[0]!r}")
        check(lines[1].startswith("usage: intro "), f"then {lines[1]!r}")
        return lines[0]
    finally:
        stop(intro.process)


def missing_display(harness):
    return refused(harness, ["--display", "1"], "intro: no screen 1: there is one screen, number 0")


def missing_window(harness):
    return refused(harness, ["--window-id", "0x3fffff7"], "intro: no window 0x3fffff7: the display has no window of that id")


def screensaver(harness, how):
    """Drawn into a window the test owns, at its size and again after it is
    resized; keys do not end it, SIGTERM does, with status 0."""
    owner = OwnWindow(harness, 100, 60, 960, 600)
    try:
        env, args = dict(harness.env), []
        if how == "XSCREENSAVER_WINDOW":
            env["XSCREENSAVER_WINDOW"] = hex(owner.id)
        else:
            args = ["--window-id", str(owner.id)]
        intro = harness.start(env, args=args)
        try:
            first = picture_in(harness, intro, (100, 60, 960, 600))
            check(first == (180, 60, 800, 600), f"picture at {first} in the 960x600 window at 100,60")
            run(["xdotool", "windowsize", "--sync", str(owner.id), "1000", "900"], harness.env)
            second = picture_in(harness, intro, (100, 60, 1000, 900))
            check(second == (100, 135, 1000, 750), f"picture at {second} after the window became 1000x900")
            run(["xdotool", "key", "--window", str(owner.id), "a"], harness.env)
            run(["xdotool", "key", "Escape", "space"], harness.env)
            harness.check_still_running(intro, "keys")
            intro.process.send_signal(signal.SIGTERM)
            harness.check_ends_cleanly(intro, "SIGTERM")
            return f"{first[2]}x{first[3]} in 960x600, {second[2]}x{second[3]} in 1000x900; keys ignored; SIGTERM ends it"
        finally:
            stop(intro.process)
    finally:
        owner.close()


def root_window_then_sighup(harness):
    """On an X server of its own: what the intro leaves on the root window stays there."""
    harness.runs += 1
    xvfb, display = start_xvfb(harness.folder, f"xvfb{harness.runs}.log")
    env = dict(harness.env, DISPLAY=display)
    try:
        intro = harness.start(env, args=["-root"])
        try:
            deadline = time.monotonic() + 30 * harness.slowness
            while True:
                check(intro.running(), "ended before it drew: %r" % (intro.printed(),))
                try:
                    rect = check_picture(screenshot(env), FULL_SCREEN, crisp=True)
                    break
                except Failure:
                    if time.monotonic() > deadline:
                        raise
                    time.sleep(0.1)
            intro.process.send_signal(signal.SIGHUP)
            harness.check_ends_cleanly(intro, "SIGHUP")
            return f"picture {rect[2]}x{rect[3]} on the root window; SIGHUP ends it with status 0"
        finally:
            stop(intro.process)
    finally:
        stop(xvfb)


def both_paths_alike(harness):
    rects = {}
    for renderer in ("software", "gpu"):
        intro = harness.start(args=["--renderer", renderer])
        try:
            window_named_intro(harness, intro)
            rects[renderer] = picture_in(harness, intro, FULL_SCREEN, crisp=True)
            run(["xdotool", "key", "a"], harness.env)
            harness.check_ends_cleanly(intro, f"the key a on the {renderer} path")
        finally:
            stop(intro.process)
    check(rects["software"] == rects["gpu"], f"software path at {rects['software']}, GPU path at {rects['gpu']}")
    return f"both {rects['gpu'][2]}x{rects['gpu'][3]} at {rects['gpu'][0]},{rects['gpu'][1]}, crisp, palette colours"


def no_display_nor_runtime_folder(harness):
    env = {k: v for k, v in harness.env.items() if k not in ("DISPLAY", "XDG_RUNTIME_DIR")}
    intro = harness.start(env)
    try:
        return check_fails(harness, intro, 1, 1)[0]
    finally:
        stop(intro.process)


def window_destroyed_by_another_program(harness):
    """Its own window destroyed under it: a failure, in one line."""
    intro = harness.start(args=["--window=640x480"])
    try:
        window = window_named_intro(harness, intro)
        picture_in(harness, intro, geometry(harness.env, window))
        start = time.monotonic()
        run(["xdotool", "windowclose", window], harness.env)
        check(intro.wait(1.0 * harness.slowness) is not None, "still running a second after its window went")
        line = check_fails(harness, intro, 1, 1)[0]
        check(line.startswith("intro: lost the window: another program destroyed it ("), f"said {line!r}")
        return f"ended {time.monotonic() - start:.2f} s after: {line}"
    finally:
        stop(intro.process)


# A screensaver's window going: how the intro is given it, how it goes, and
# whether its owner hides it first, when nothing more is drawn in it.
FOREIGN_WINDOW_ENDS = (
    ("--window-id", OwnWindow.destroy, False, ["--window-id", "{id}"], {}),
    ("--window-id", OwnWindow.die, False, ["--window-id", "{id}"], {}),
    ("XSCREENSAVER_WINDOW and -root", OwnWindow.destroy, True, ["-root"], {"XSCREENSAVER_WINDOW": "{id}"}),
    ("XSCREENSAVER_WINDOW and -root", OwnWindow.die, True, ["-root"], {"XSCREENSAVER_WINDOW": "{id}"}),
    ("--window-id on the GPU path", OwnWindow.die, False, ["--window-id", "{id}", "--renderer", "gpu"], {}),
)

# Well under a second: the end is seen within a frame or two of the X
# server's word; the rest is slack for a loaded machine.
FOREIGN_WINDOW_END_LIMIT = 0.3


def foreign_window_goes(harness, given, goes, hidden, args, variables):
    """The window's end is its owner's way to end the run: it ends at once,
    with status 0 and nothing printed, as a daemon's log wants it."""
    owner = OwnWindow(harness, 100, 60, 960, 600)
    try:
        env = dict(harness.env, **{k: v.format(id=hex(owner.id)) for k, v in variables.items()})
        intro = harness.start(env, args=[a.format(id=owner.id) for a in args])
        try:
            # Under an emulator that draws the GPU path's picture off, the
            # end is still checked, after the start the picture would show.
            if "gpu" in args and gpu_path_unchecked():
                harness.check_still_running(intro, "drawing in the window")
            else:
                picture_in(harness, intro, (100, 60, 960, 600))
            if hidden:
                run(["xdotool", "windowunmap", "--sync", str(owner.id)], harness.env)
                harness.check_still_running(intro, "its window hidden")
            start = time.monotonic()
            goes(owner)
            limit = FOREIGN_WINDOW_END_LIMIT * harness.slowness
            took = intro.wait(limit)
            check(took is not None, f"still running {limit:.2f} s after its window went")
            took = time.monotonic() - start
            out, err = intro.printed()
            check(intro.process.returncode == 0, f"exit status {intro.process.returncode}: {err[:500]!r}")
            check(out == b"" and err == b"", f"printed {out[:200]!r} {err[:500]!r}")
            return f"{given}, {goes.__name__}{' hidden' if hidden else ''}: {took:.3f} s"
        finally:
            stop(intro.process)
    finally:
        owner.close()


class Desktop(IntroTestCase):
    own_window_path = None

    def setUp(self):
        self.harness.own_window_path = self.own_window_path

    def test_in_a_window_then_resized(self):
        self.detail(window_then_resized(self.harness))

    def test_in_a_window_of_the_default_size(self):
        self.detail(default_window(self.harness))

    def test_a_screen_that_is_not_there(self):
        self.detail(missing_display(self.harness))

    def test_a_window_that_is_not_there(self):
        self.detail(missing_window(self.harness))

    def test_screensaver_in_xscreensaver_window(self):
        self.detail(screensaver(self.harness, "XSCREENSAVER_WINDOW"))

    def test_screensaver_in_window_id(self):
        self.detail(screensaver(self.harness, "--window-id"))

    def test_software_and_gpu_paths_alike(self):
        if gpu_path_unchecked():
            self.skipTest(gpu_path_unchecked())
        self.detail(both_paths_alike(self.harness))

    def test_no_display_and_no_xdg_runtime_dir(self):
        self.detail(no_display_nor_runtime_folder(self.harness))

    def test_window_destroyed_by_another_program(self):
        self.detail(window_destroyed_by_another_program(self.harness))

    def test_screensaver_window_goes(self):
        self.detail("; ".join(foreign_window_goes(self.harness, *case) for case in FOREIGN_WINDOW_ENDS))

    def test_root_window_then_sighup(self):
        self.detail(root_window_then_sighup(self.harness))


if __name__ == "__main__":
    # OWN_WINDOW is this script's own; the rest is the harness's.
    if len(sys.argv) > 2:
        Desktop.own_window_path = os.path.abspath(sys.argv.pop(2))
    sys.exit(main(Desktop, __doc__))
