"""intro-term in xterm as a VT340 on a private Xvfb screen: it chooses sixel
from xterm's answers, and the picture is 640x480 (twice 320x240, the largest
whole multiple that fits 120x50 cells of 6x13 pixels above the last row),
4:3, centred, every pixel exactly one of the ramp's colours at the nearest
of sixel's percentages, and moving; a key ends it with status 0.

usage: intro_term_xterm.py INTRO_TERM [SLOWNESS]"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "sdl"))
from intro_harness import screenshot, start_xvfb, stop  # noqa: E402
from terminal_harness import check_ended_cleanly, check_pixel_picture, TerminalCase, run_tests, sixel_ramp_exact  # noqa: E402

COLUMNS, ROWS = 120, 50


class XtermTest(TerminalCase):

    def test_sixel_picture_is_43_in_the_ramps_colours_and_a_key_ends_it(self):
        with tempfile.TemporaryDirectory(prefix="intro-term-xterm-") as folder:
            xvfb, display = start_xvfb(folder)
            env = dict(os.environ, DISPLAY=display)
            env.pop("COLORTERM", None)
            status = os.path.join(folder, "status")
            xterm = subprocess.Popen(
                ["xterm", "-ti", "vt340", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-fn", "6x13", "-e", "sh", "-c",
                 f"'{self.program}' 2>'{folder}/stderr'; echo $? >'{status}'; sleep 5"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                shoot = lambda: screenshot(env)  # noqa: E731
                left, top, right, bottom = check_pixel_picture(self, shoot, sixel_ramp_exact, 10 * self.slowness)
                # 640x480, centred in the text area (120x50 cells of 6x13, the last row free).
                self.assertEqual(round((right - left) / 320), 2)
                self.assertLessEqual(abs((left + right) / 2 - COLUMNS * 6 / 2), 12)
                self.assertLessEqual(abs((top + bottom) / 2 - (ROWS - 1) * 13 / 2), 12)
                window = subprocess.run(["xdotool", "search", "--class", "xterm"], env=env, stdout=subprocess.PIPE,
                                        text=True).stdout.split()[0]
                subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "q"], env=env, check=True)
                check_ended_cleanly(self, status, os.path.join(folder, "stderr"), shoot, 5 * self.slowness)
            finally:
                stop(xterm)
                stop(xvfb)


if __name__ == "__main__":
    sys.exit(run_tests(XtermTest, __doc__))
