"""intro-term in foot, on Wayland, in a headless sway of its own (as the
desktop's Wayland test starts it): it chooses sixel from foot's answers, the
picture is a whole multiple of 320x240, 4:3, every pixel exactly one of
the ramp's colours at the nearest of sixel's percentages (its black too,
not foot's theme's), and moving; a key ends it with status 0, and foot is
still there.

usage: intro_term_foot.py INTRO_TERM [SLOWNESS]"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "sdl"))
from intro_wayland import OUTPUT, grim, start_sway, stop, swaymsg, wtype  # noqa: E402
from terminal_harness import check_ended_cleanly, check_pixel_picture, TerminalCase, run_tests, sixel_ramp_exact  # noqa: E402


class FootTest(TerminalCase):

    def test_sixel_picture_in_foot_and_a_key_ends_it(self):
        with tempfile.TemporaryDirectory(prefix="intro-term-foot-") as folder:
            sway, runtime, env = start_sway(folder, "sway.log")
            self.addCleanup(shutil.rmtree, runtime, True)
            self.addCleanup(stop, sway)
            swaymsg(env, "output", OUTPUT, "mode", "1280x1024", "scale", "1")
            env.pop("COLORTERM", None)
            status = os.path.join(folder, "status")
            with open(os.path.join(folder, "foot.log"), "wb") as log:
                foot = subprocess.Popen(
                    ["foot", "-o", "font=monospace:size=8", "sh", "-c",
                     f"'{self.program}' 2>'{folder}/stderr'; echo $? >'{status}'; sleep 5"],
                    env=env, stdout=log, stderr=subprocess.STDOUT)
            self.addCleanup(stop, foot)
            shoot = lambda: grim(env)  # noqa: E731
            check_pixel_picture(self, shoot, sixel_ramp_exact, 10 * self.slowness)
            wtype(env, "q")
            check_ended_cleanly(self, status, os.path.join(folder, "stderr"), shoot, 5 * self.slowness)
            self.assertIsNone(foot.poll(), "foot ended with the intro")


if __name__ == "__main__":
    sys.exit(run_tests(FootTest, __doc__))
