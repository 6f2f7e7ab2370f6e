"""intro-term in foot, on Wayland, in a headless sway of its own (as the
desktop's Wayland test starts it): it chooses sixel from foot's answers, the
picture is a whole multiple of 320x240, 4:3, in the ramp's colours as
sixel's percentages and chafa's palette give them, and moving; a key ends
it with status 0, and foot is still there.

usage: intro_term_foot.py INTRO_TERM [SLOWNESS]"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "sdl"))
from intro_wayland import OUTPUT, grim, start_sway, stop, swaymsg, wtype  # noqa: E402
from terminal_harness import emulator_omission, picture_box, read_file, sixel_ramp_like, wait_for  # noqa: E402


class FootTest(unittest.TestCase):
    program = None
    slowness = 1.0

    @classmethod
    def setUpClass(cls):
        reason = emulator_omission()
        if reason:
            raise unittest.SkipTest(reason)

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
            shots = []

            def picture_up():
                shot = grim(env)
                box = picture_box(shot)
                if box and box[2] - box[0] >= 300:
                    shots.append(shot)
                    return box
                return None
            box = wait_for(picture_up, 10 * self.slowness, interval=0.2)
            self.assertTrue(box, "no sixel picture")
            left, top, right, bottom = box
            width, height = right - left, bottom - top
            scale = round(width / 320)
            self.assertLessEqual(abs(width - 320 * scale), 12, box)
            self.assertLessEqual(abs(height - 240 * scale), 12, box)
            shot = shots[-1]
            off_ramp = [shot.at(x, y) for y in range(top, bottom, 3) for x in range(left, right, 3)
                        if not sixel_ramp_like(shot.at(x, y))]
            self.assertEqual(off_ramp[:10], [], f"{len(off_ramp)} pixels off the ramp")
            first = shot.pixels
            self.assertTrue(wait_for(lambda: grim(env).pixels != first, 3 * self.slowness), "stands still")
            wtype(env, "q")
            self.assertTrue(wait_for(lambda: read_file(status), 5 * self.slowness), "a key did not end it")
            self.assertEqual(read_file(status).strip(), "0", read_file(os.path.join(folder, "stderr")))
            # The main screen back, with no picture left on it.
            self.assertTrue(wait_for(lambda: picture_box(grim(env)) is None, 3 * self.slowness), "the picture stays")
            self.assertIsNone(foot.poll(), "foot ended with the intro")


def main():
    arguments = sys.argv[1:]
    if len(arguments) not in (1, 2):
        print(__doc__.splitlines()[-1], file=sys.stderr)
        return 2
    FootTest.program = os.path.abspath(arguments[0])
    FootTest.slowness = float(arguments[1]) if len(arguments) > 1 else 1.0
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
