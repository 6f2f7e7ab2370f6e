"""intro-term in xterm as a VT340 on a private Xvfb screen: it chooses sixel
from xterm's answers, and the picture is 640x480 (twice 320x240, the largest
whole multiple that fits 120x50 cells of 6x13 pixels above the last row),
4:3, centred, every pixel in the ramp's colours as near as sixel's
percentages allow, and moving; a key ends it with status 0.

usage: intro_term_xterm.py INTRO_TERM [SLOWNESS]"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "sdl"))
from intro_harness import screenshot, start_xvfb, stop  # noqa: E402
from terminal_harness import emulator_omission, picture_box, read_file, sixel_ramp_like, wait_for  # noqa: E402

COLUMNS, ROWS = 120, 50


class XtermTest(unittest.TestCase):
    program = None
    slowness = 1.0

    @classmethod
    def setUpClass(cls):
        reason = emulator_omission()
        if reason:
            raise unittest.SkipTest(reason)

    def test_sixel_picture_is_43_in_the_ramps_colours_and_a_key_ends_it(self):
        with tempfile.TemporaryDirectory(prefix="intro-term-xterm-") as folder:
            xvfb, display = start_xvfb(folder)
            env = dict(os.environ, DISPLAY=display)
            env.pop("COLORTERM", None)
            status = os.path.join(folder, "status")
            xterm = subprocess.Popen(
                ["xterm", "-ti", "vt340", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-fn", "6x13", "-e", "sh", "-c",
                 f"'{self.program}' 2>'{folder}/stderr'; echo $? >'{status}'"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                shots = []

                def picture_up():
                    shot = screenshot(env)
                    box = picture_box(shot)
                    if box and box[2] - box[0] > 600:
                        shots.append(shot)
                        return box
                    return None
                box = wait_for(picture_up, 10 * self.slowness, interval=0.2)
                self.assertTrue(box, "no sixel picture")
                left, top, right, bottom = box
                width, height = right - left, bottom - top
                # The picture's dark edges may fall below the brightness the
                # box counts: within a few pixels of 640x480.
                self.assertLessEqual(abs(width - 640), 12, box)
                self.assertLessEqual(abs(height - 480), 12, box)
                shot = shots[-1]
                off_ramp = [shot.at(x, y) for y in range(top, bottom, 3) for x in range(left, right, 3)
                            if not sixel_ramp_like(shot.at(x, y))]
                self.assertEqual(off_ramp[:10], [], f"{len(off_ramp)} pixels off the ramp")
                # Centred in the text area (120x50 cells of 6x13, the last row free).
                self.assertLessEqual(abs((left + right) / 2 - COLUMNS * 6 / 2), 12, box)
                self.assertLessEqual(abs((top + bottom) / 2 - (ROWS - 1) * 13 / 2), 12, box)
                first = shot.pixels
                self.assertTrue(wait_for(lambda: screenshot(env).pixels != first, 3 * self.slowness), "stands still")

                window = subprocess.run(["xdotool", "search", "--class", "xterm"], env=env, stdout=subprocess.PIPE,
                                        text=True).stdout.split()[0]
                subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "q"], env=env, check=True)
                self.assertTrue(wait_for(lambda: read_file(status), 5 * self.slowness), "a key did not end it")
                self.assertEqual(read_file(status).strip(), "0", read_file(os.path.join(folder, "stderr")))
                # The main screen back, with no picture left on it.
                self.assertTrue(wait_for(lambda: picture_box(screenshot(env)) is None, 3 * self.slowness), "the picture stays")
            finally:
                stop(xterm)
                stop(xvfb)


def main():
    arguments = sys.argv[1:]
    if len(arguments) not in (1, 2):
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    XtermTest.program = os.path.abspath(arguments[0])
    XtermTest.slowness = float(arguments[1]) if len(arguments) > 1 else 1.0
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
