#!/usr/bin/env python3
"""intro.scr under Wine on a private Xvfb screen, run as Windows runs a
screen saver: /p in a preview's window that preview_host.exe makes, then
destroys; /s full-screen, ended by the mouse and the keys, one at a time; /c,
nothing and mistakes, each a message box. And intro.exe in such a window,
which it leaves quietly when the window goes, as the preview does. The Wine
prefix is the test's own, made in FOLDER on first use.

usage: saver_under_wine.py WINE_RUN FOLDER INTRO_SCR PREVIEW_HOST INTRO_EXE [SLOWNESS]

WINE_RUN is scripts/wine-run.sh; SLOWNESS multiplies the time limits.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sdl"))
import intro_harness  # noqa: E402
from intro_harness import BLACK, IntroTestCase, check, close_helper, content_box, run, screenshot, settled_picture, stop  # noqa: E402

# Windows ends lines of text with CR LF; the checks read them as lines.
printed_on_windows = intro_harness.Intro.printed
intro_harness.Intro.printed = lambda intro: tuple(s.replace(b"\r\n", b"\n") for s in printed_on_windows(intro))

PREVIEW = (100, 100, 152, 112)  # a preview's size, as in the settings' window


def on_the_ramp(colour):
    """A palette colour, or a blend of them: the preview is smaller than the
    frame, so neighbouring pixels are mixed. Every entry has green equal to
    blue and red about half of them, and so has every mix of entries."""
    red, green, blue = colour
    return green == blue and abs(2 * red - green) <= 12


class Host:
    """preview_host.exe: a window of the preview's size, and its handle."""

    def __init__(self, harness):
        x, y, width, height = PREVIEW
        self.process = subprocess.Popen([harness.host_path, str(x), str(y), str(width), str(height)],
                                        env=harness.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline().strip()
        check(line.isdigit(), f"preview_host printed {line!r}")
        self.window = line.decode()

    def destroy_window(self):
        self.process.stdin.write(b"destroy\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline().strip()
        check(line == b"destroyed", f"preview_host said {line!r}")

    def exit(self):
        """Ends without destroying the window: Windows destroys it with the process."""
        self.process.stdin.close()
        check(self.process.wait(timeout=30) == 0, f"preview_host ended with status {self.process.returncode}")

    def close(self):
        close_helper(self.process)


def preview_picture(harness, saver):
    """Waits for the picture in the preview's window; its box in it."""
    deadline = time.monotonic() + 30 * harness.slowness
    while True:
        check(saver.running(), "ended before it drew: %r" % (saver.printed(),))
        shot = screenshot(harness.env)
        try:
            return shot, content_box(shot, PREVIEW)
        except intro_harness.Failure:
            check(time.monotonic() < deadline, "nothing drawn in the preview's window")
            time.sleep(0.1)


def wait_for_box(harness, process, name="^intro$"):
    deadline = time.monotonic() + 60 * harness.slowness
    while True:
        check(process.poll() is None, f"ended with status {process.returncode} and no message box")
        check(time.monotonic() < deadline, "no message box")
        if run(["xdotool", "search", "--onlyvisible", "--name", name], harness.env).stdout.split():
            return
        time.sleep(0.05)


class SaverUnderWine(IntroTestCase):

    def test_preview_in_the_settings_window_until_it_goes(self):
        """The picture at the preview's size in its window, 4:3 and centred,
        in the palette's colours; the window destroyed, the saver ends
        within a second, status 0, silent."""
        h = self.harness
        host = Host(h)
        try:
            saver = h.start(args=["/p", host.window])
            try:
                shot, (left, top, right, bottom) = preview_picture(h, saver)
                x, y, width, height = PREVIEW
                # 112 high, 149 across, centred; rows 198 and 199 are black.
                check((left, top, right) == (x + 1, y, x + 149), f"picture from {left},{top} to column {right}")
                check(abs(bottom - (y + 198 * height // 200 - 1)) <= 1, f"picture content ends at row {bottom}")
                colours = {shot.at(i, j) for i in range(left, right + 1) for j in range(top, bottom + 1)}
                off = [c for c in colours if not on_the_ramp(c)]
                check(not off, f"{len(off)} colours off the palette's ramp, such as {off[:3]}")
                check(len(colours) > 20, f"only {len(colours)} colours: no picture")
                outside = {shot.at(i, y + height - 1) for i in range(x, x + width)} | {shot.at(x, j) for j in range(y, y + height)}
                check(outside == {BLACK}, f"the edges of the window are not black: {sorted(outside)[:3]}")
                host.destroy_window()
                took = saver.wait(1.0 * h.slowness)
                check(took is not None, "still running a second after its window went")
                check(saver.process.returncode == 0, f"status {saver.process.returncode}")
                check(saver.printed() == (b"", b""), f"printed {saver.printed()!r}")
                self.detail(f"{right - left + 1}x{height} at {left - x},{top - y} in the {width}x{height} window, "
                            f"{len(colours)} colours on the ramp; ended {took:.3f} s after the window went")
            finally:
                stop(saver.process)
        finally:
            host.close()

    def test_intro_exe_and_the_preview_end_quietly_when_their_window_goes(self):
        """intro.exe --window-id and intro.scr /p: drawn in the window, and
        when that goes, destroyed or with the program that made it, the end
        within a second, status 0, silent, as under X11."""
        h = self.harness
        ended = []
        for name, path, args, goes in (("intro.exe --window-id", h.intro_exe_path, ["--window-id"], Host.destroy_window),
                                       ("intro.exe --window-id", h.intro_exe_path, ["--window-id"], Host.exit),
                                       ("intro.scr /p", h.intro_path, ["/p"], Host.exit)):
            host = Host(h)
            try:
                intro = intro_harness.Intro(path, h.env, h.folder, f"window_goes{len(ended)}", args=args + [host.window])
                try:
                    preview_picture(h, intro)
                    goes(host)
                    took = intro.wait(1.0 * h.slowness)
                    check(took is not None, f"{name}: still running a second after its window went")
                    out, err = intro.printed()
                    check(intro.process.returncode == 0 and out == b"" and err == b"",
                          f"{name}: status {intro.process.returncode}, printed {out!r} {err!r}")
                    ended.append(f"{name}, {goes.__name__}: {took:.3f} s")
                finally:
                    stop(intro.process)
            finally:
                host.close()
        self.detail("; ".join(ended))

    def test_a_child_window_in_the_preview_is_not_shown_under_wine(self):
        """What makes the saver draw in the preview's window itself under
        Wine: a child window of its own inside it is never shown. Measured,
        not required: it says when a newer Wine shows it."""
        h = self.harness
        host = Host(h)
        try:
            saver = h.start(env=dict(h.env, INTRO_PREVIEW_IN="child"), args=["/p", host.window])
            try:
                time.sleep(4 * h.slowness)
                check(saver.running(), "ended: %r" % (saver.printed(),))
                shown = screenshot(h.env).row(PREVIEW[1] + PREVIEW[3] // 2, PREVIEW[0], PREVIEW[0] + PREVIEW[2]).strip(b"\0")
                self.detail("a child window is shown: draw in it under Wine too" if shown
                            else "a child window stays unseen, as measured before")
                host.destroy_window()
                check(saver.wait(1.0 * h.slowness) is not None, "still running a second after its window went")
            finally:
                stop(saver.process)
        finally:
            host.close()

    def test_full_screen_until_the_mouse_moves_far(self):
        """Full-screen; moves of a few pixels leave it, a second /s ends at
        once and leaves it too, a move of 40 pixels ends it."""
        h = self.harness
        run(["xdotool", "mousemove", "--sync", "640", "512"], h.env)
        saver = h.start(args=["/s"])
        try:
            h.window_of(saver)
            _, rect = settled_picture(h.env)
            check(rect == (0, 32, 1280, 960), f"picture at {rect}")
            for dx, dy in ((3, 0), (0, -4), (-3, 3)):
                run(["xdotool", "mousemove_relative", "--sync", "--", str(dx), str(dy)], h.env)
            h.check_still_running(saver, "moves of 3 and 4 pixels")
            second = h.start(args=["/s"])
            try:
                took = second.wait(30 * h.slowness)
                check(took is not None and second.process.returncode == 0,
                      f"a second /s: status {second.process.returncode}, {took}")
            finally:
                stop(second.process)
            h.check_still_running(saver, "a second /s")
            run(["xdotool", "mousemove_relative", "--sync", "40", "0"], h.env)
            h.check_ends_cleanly(saver, "a move of 40 pixels")
            self.detail(f"picture {rect[2]}x{rect[3]} at {rect[0]},{rect[1]}; 3-4 px moves kept it; "
                        f"a second /s ended in {took:.1f} s; 40 px ended it")
        finally:
            stop(saver.process)

    def test_any_key_a_button_or_another_window_ends_it(self):
        """Shift alone, a key, a click, and another program's window that
        takes the focus."""
        h = self.harness
        ended = []
        for what, action in (("Shift alone", ["key", "Shift_L"]), ("the key a", ["key", "a"]),
                             ("a click", ["click", "1"]), ("another program's window", None)):
            saver = h.start(args=["/s"])
            host = None
            try:
                h.window_of(saver)
                if action is None:
                    host = Host(h)
                else:
                    run(["xdotool", *action], h.env)
                h.check_ends_cleanly(saver, what)
                ended.append(what)
            finally:
                stop(saver.process)
                if host is not None:
                    host.close()
        self.detail("ended by " + ", ".join(ended))

    def test_settings_and_mistakes_are_message_boxes(self):
        """Nothing to set: a box, Return closes it, status 0; a mistake: a
        box with it, status 2."""
        h = self.harness
        seen = []
        for arguments, status in (([], 0), (["/c"], 0), (["/c:12"], 0), (["/x"], 2), (["/p"], 2)):
            saver = h.start(args=arguments)
            try:
                wait_for_box(h, saver.process)
                run(["xdotool", "key", "Return"], h.env)
                took = saver.wait(10 * h.slowness)
                check(took is not None, f"{arguments}: still running after Return")
                check(saver.process.returncode == status, f"{arguments}: status {saver.process.returncode}, not {status}")
                seen.append(f"{' '.join(arguments) or '(none)'}: {status}")
            finally:
                stop(saver.process)
        self.detail("box, Return, status: " + ", ".join(seen))


def run_tests():
    if len(sys.argv) not in (6, 7):
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, folder, saver, host, intro_exe = (os.path.abspath(a) for a in sys.argv[1:6])
    slowness = sys.argv[6:]
    prefix = os.path.join(folder, "wine")
    # A prefix of its own: Wine's desktop process keeps the display of the
    # program that started it, and the other tests run with none.
    os.makedirs(folder, exist_ok=True)
    subprocess.run([wine_run, prefix], check=True, stdin=subprocess.DEVNULL)
    with tempfile.TemporaryDirectory(prefix="saver_wine_") as scratch:
        launchers = []
        for name, program in (("intro.scr", saver), ("preview_host", host), ("intro.exe", intro_exe)):
            launcher = os.path.join(scratch, name)
            with open(launcher, "w") as f:
                f.write(f"#!/bin/sh\nexec '{wine_run}' '{prefix}' '{program}' \"$@\"\n")
            os.chmod(launcher, 0o755)
            launchers.append(launcher)
        intro_harness.Harness.host_path = launchers[1]
        intro_harness.Harness.intro_exe_path = launchers[2]
        sys.argv[1:] = [launchers[0]] + slowness
        try:
            return intro_harness.main(SaverUnderWine, __doc__)
        finally:
            # Its server would keep the display of this run's Xvfb, now gone.
            subprocess.run([wine_run, prefix, "stop"], stdin=subprocess.DEVNULL)


if __name__ == "__main__":
    sys.exit(run_tests())
