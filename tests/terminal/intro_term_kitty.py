"""intro-term in kitty on a private Xvfb screen (OpenGL on Mesa's
llvmpipe): it chooses the kitty protocol from kitty's answer, and the
picture is a whole multiple of 320x240, 4:3, every pixel exactly one of the
ramp's colours, and moving; a key ends it with status 0.

usage: intro_term_kitty.py INTRO_TERM [SLOWNESS]"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "sdl"))
from intro_harness import screenshot, start_xvfb, stop  # noqa: E402
from terminal_harness import PALETTE, check_ended_cleanly, check_pixel_picture, TerminalCase, run_tests  # noqa: E402

COLOURS = set(PALETTE)


class KittyTest(TerminalCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if shutil.which("kitty") is None:
            raise unittest.SkipTest("no kitty installed (scripts/install-deps.sh test)")

    def test_kitty_picture_in_the_ramps_exact_colours_and_a_key_ends_it(self):
        with tempfile.TemporaryDirectory(prefix="intro-term-kitty-") as folder:
            xvfb, display = start_xvfb(folder)
            self.addCleanup(stop, xvfb)
            env = dict(os.environ, DISPLAY=display, HOME=folder, KITTY_CONFIG_DIRECTORY=folder)
            env.pop("COLORTERM", None)
            status = os.path.join(folder, "status")
            with open(os.path.join(folder, "kitty.log"), "wb") as log:
                kitty = subprocess.Popen(
                    ["kitty", "-o", "font_size=8", "-o", "initial_window_width=1000", "-o",
                     "initial_window_height=800", "sh", "-c",
                     f"'{self.program}' 2>'{folder}/stderr'; echo $? >'{status}'; sleep 5"],
                    env=env, stdout=log, stderr=subprocess.STDOUT)
            self.addCleanup(stop, kitty)
            shoot = lambda: screenshot(env)  # noqa: E731
            check_pixel_picture(self, shoot, lambda colour: colour in COLOURS, 20 * self.slowness)
            window = subprocess.run(["xdotool", "search", "--class", "kitty"], env=env, stdout=subprocess.PIPE,
                                    text=True).stdout.split()[-1]
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "q"], env=env, check=True)
            check_ended_cleanly(self, status, os.path.join(folder, "stderr"), shoot, 5 * self.slowness)


if __name__ == "__main__":
    sys.exit(run_tests(KittyTest, __doc__))
