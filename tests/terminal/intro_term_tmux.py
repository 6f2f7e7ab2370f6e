"""intro-term in tmux, which shows symbols: cells in the ramp's colours that
move, in 24-bit and in 256 colours; a key ends it with status 0; the
terminal's modes, screen and cursor are put back after a key, each signal
that ends it and a crash; Ctrl-Z gives the shell its terminal back and fg
the picture; a resize draws the picture at the new size; the frames that
reach the encoder are the core's, byte for byte. And the bad cases: not on
a terminal, a terminal too small, a terminal that answers no query.

usage: intro_term_tmux.py INTRO_TERM INTRO_TERM_RECORDING CORE_PROBE [SLOWNESS]"""

import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PALETTE, TerminalCase, run_tests, Run, Tmux, cell_colours, level_to_8bit, program_pid, ramp_like,  # noqa: E402
                              wait_for)

FRAME_SIZE = 320 * 200


class TerminalTest(TerminalCase):
    recording = probe = None

    def setUp(self):
        self.folder_object = tempfile.TemporaryDirectory(prefix="intro-term-")
        self.folder = self.folder_object.name
        self.tmux = None

    def tearDown(self):
        if self.tmux:
            self.tmux.stop()
        self.folder_object.cleanup()

    def start_tmux(self, width=100, height=40, colorterm="truecolor"):
        env = dict(os.environ, COLORTERM=colorterm, TERM="xterm-256color")
        self.tmux = Tmux(self.folder, width, height, env)
        return self.tmux

    def picture(self):
        """The pane's colours once the picture is up: (24-bit, 256)."""
        def colours():
            direct, indexed = cell_colours(self.tmux.cells())
            return (direct, indexed) if len(direct) + len(indexed) > 200 else None
        found = wait_for(colours, 5 * self.slowness)
        self.assertTrue(found, "no picture: " + self.tmux.text()[:300])
        return found

    def assert_given_back(self, run, status):
        self.assertEqual(run.status(5 * self.slowness), status, run.stderr())
        self.assertTrue(run.modes_kept(), "stty -g differs after the run")
        self.assertEqual(self.tmux.show("alternate_on"), "0", "still on the alternate screen")
        self.assertEqual(self.tmux.show("cursor_flag"), "1", "the cursor is hidden")

    # ---- The picture ---------------------------------------------------------

    def test_symbols_in_the_ramps_colours_that_move(self):
        self.start_tmux()
        run = Run(self.tmux, self.folder, self.program)
        direct, indexed = self.picture()
        self.assertEqual(indexed, [])
        self.assertTrue(all(ramp_like(c) for c in direct), [c for c in direct if not ramp_like(c)][:10])
        self.assertGreater(len(set(direct)), 50, "too few colours for the intro")
        first = self.tmux.cells()
        self.assertTrue(wait_for(lambda: self.tmux.cells() != first, 2 * self.slowness), "the picture stands still")
        # 4:3 at 100x40 cells twice as tall as wide: 100 columns by 38 rows.
        rows = [line for line in self.tmux.text().splitlines() if line.strip()]
        self.assertIn(len(rows), range(36, 39))
        self.tmux.keys("q")
        self.assert_given_back(run, 0)

    def test_256_colours_where_colorterm_does_not_say_24_bit(self):
        self.start_tmux(colorterm="")
        run = Run(self.tmux, self.folder, self.program)
        direct, indexed = self.picture()
        self.assertEqual(direct, [])
        # The 6x6x6 cube and the greys, from which the ramp's nearest are taken.
        self.assertTrue(all(16 <= i <= 255 for i in indexed), sorted(set(indexed))[:20])
        self.assertGreater(len(set(indexed)), 10)
        self.tmux.keys("Space")
        self.assert_given_back(run, 0)

    def test_a_resize_draws_the_picture_at_the_new_size(self):
        self.start_tmux(100, 40)
        run = Run(self.tmux, self.folder, self.program)
        self.picture()
        self.tmux.resize(60, 30)

        # 60 columns by 23 rows, centred: the old picture, cut to 30 rows,
        # is gone with the screen cleared around the new one.
        def redrawn():
            lines = self.tmux.text().splitlines()
            filled = [i for i, line in enumerate(lines) if line.strip()]
            return filled == list(range(3, 26)) and max(len(lines[i]) for i in filled) == 60
        self.assertTrue(wait_for(redrawn, 3 * self.slowness), self.tmux.text())
        self.tmux.keys("Enter")
        self.assert_given_back(run, 0)

    # ---- The terminal put back on every way out ------------------------------

    def test_a_key_or_a_signal_ends_it_with_the_terminal_put_back(self):
        # The shell's $? for a signal n is 128 + n.
        cases = [("key", lambda pid: self.tmux.keys("x"), 0),
                 ("Escape", lambda pid: self.tmux.keys("Escape"), 0),
                 ("Ctrl-C", lambda pid: self.tmux.keys("C-c"), 128 + signal.SIGINT),
                 ("SIGTERM", lambda pid: os.kill(pid, signal.SIGTERM), 128 + signal.SIGTERM),
                 ("SIGHUP", lambda pid: os.kill(pid, signal.SIGHUP), 128 + signal.SIGHUP),
                 ("crash", lambda pid: os.kill(pid, signal.SIGSEGV), 128 + signal.SIGSEGV)]
        self.start_tmux()
        for name, end, status in cases:
            with self.subTest(name):
                run = Run(self.tmux, self.folder, self.program)
                self.picture()
                pid = program_pid(self.tmux, "intro-term")
                self.assertIsNotNone(pid)
                end(pid)
                self.assert_given_back(run, status)

    def test_ctrl_z_gives_the_shell_its_terminal_and_fg_the_picture(self):
        self.start_tmux()
        before = os.path.join(self.folder, "shell_before")
        during = os.path.join(self.folder, "shell_during")
        status = os.path.join(self.folder, "status")
        # An interactive shell, with job control; the status asked for once
        # the job has ended, since a stopped job gives the shell a status too.
        self.tmux.type_line("exec bash --norc --noprofile -i")
        self.tmux.type_line(f"stty -g > {before}; clear")
        self.tmux.type_line(self.program)
        self.picture()
        self.tmux.keys("C-z")
        self.assertTrue(wait_for(lambda: self.tmux.show("alternate_on") == "0", 3 * self.slowness))
        self.assertEqual(self.tmux.show("cursor_flag"), "1")
        self.tmux.type_line(f"stty -g > {during}")
        self.assertTrue(wait_for(lambda: os.path.exists(during) and os.path.getsize(during) > 0, 3 * self.slowness))
        with open(before) as b, open(during) as d:
            self.assertEqual(b.read(), d.read(), "the modes while stopped are not the shell's")
        self.tmux.type_line("fg")
        self.assertTrue(wait_for(lambda: self.tmux.show("alternate_on") == "1", 3 * self.slowness))
        self.picture()
        first = self.tmux.cells()
        self.assertTrue(wait_for(lambda: self.tmux.cells() != first, 2 * self.slowness), "stopped after fg")
        self.tmux.keys("q")
        self.assertTrue(wait_for(lambda: self.tmux.show("alternate_on") == "0", 3 * self.slowness))
        after = os.path.join(self.folder, "shell_after")
        self.tmux.type_line(f"echo $? > {status}; stty -g > {after}.new; mv {after}.new {after}")
        self.assertTrue(wait_for(lambda: os.path.exists(after), 5 * self.slowness))
        with open(status) as s:
            self.assertEqual(s.read().strip(), "0")
        with open(before) as b, open(after) as d:
            self.assertEqual(b.read(), d.read(), "the modes after the end are not the shell's")
        self.assertEqual(self.tmux.show("cursor_flag"), "1")

    # ---- The frames the encoder is given -------------------------------------

    def test_frames_reach_the_encoder_exactly_as_the_core_made_them(self):
        self.start_tmux()
        frames_path = os.path.join(self.folder, "frames")
        run = Run(self.tmux, self.folder, self.recording, env=[("INTRO_TERM_FRAMES", frames_path)])
        wait_for(lambda: os.path.exists(frames_path) and os.path.getsize(frames_path) > 768 + 60 * (8 + FRAME_SIZE),
                 10 * self.slowness)
        self.tmux.keys("q")
        self.assertEqual(run.status(5 * self.slowness), 0, run.stderr())
        with open(frames_path, "rb") as f:
            recorded = f.read()
        palette, recorded = recorded[:768], recorded[768:]
        frames = {}
        for start in range(0, len(recorded) - (8 + FRAME_SIZE) + 1, 8 + FRAME_SIZE):
            number = int.from_bytes(recorded[start:start + 8], "little")
            frames[number] = recorded[start + 8:start + 8 + FRAME_SIZE]
        self.assertGreater(len(frames), 50)
        numbers = sorted(frames)
        probe_path = os.path.join(self.folder, "probe")
        subprocess.run([self.probe, "frames", "0", str(numbers[-1] + 1), probe_path], check=True)
        with open(probe_path, "rb") as f:
            probed = f.read()
        levels = probed[:768]
        self.assertEqual(list(palette), [level_to_8bit(level) for level in levels])
        self.assertEqual([tuple(palette[3 * i:3 * i + 3]) for i in range(256)], PALETTE)
        for number in numbers:
            start = 768 + number * FRAME_SIZE
            self.assertEqual(frames[number], probed[start:start + FRAME_SIZE], f"frame {number}")

    # ---- Bad input -----------------------------------------------------------

    def test_not_on_a_terminal_says_so_in_one_line(self):
        for stdin, stdout in ((subprocess.DEVNULL, subprocess.PIPE), (None, subprocess.PIPE)):
            result = subprocess.run([self.program], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=10)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, b"")
            lines = result.stderr.decode().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn("must be a terminal", lines[0])

    def test_a_terminal_too_small_says_so_in_one_line(self):
        self.start_tmux(12, 4)
        run = Run(self.tmux, self.folder, self.program)
        self.assertEqual(run.status(5 * self.slowness), 1)
        lines = run.stderr().splitlines()
        self.assertEqual(lines, ["intro-term: the terminal is too small: 12x4 cells, at least 16x5 wanted"])
        self.assertTrue(run.modes_kept())

    def test_a_terminal_that_answers_nothing_gets_symbols_soon(self):
        # A pseudo-terminal that this test holds and never answers on.
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        started = time.monotonic()
        env = dict(os.environ, TERM="xterm-256color", COLORTERM="")
        process = subprocess.Popen([self.program], stdin=slave, stdout=slave, stderr=slave, env=env,
                                   start_new_session=True)
        os.close(slave)
        output = b""
        try:
            while b"\x1b[38;5;" not in output and time.monotonic() - started < 5 * self.slowness:
                if select.select([master], [], [], 0.1)[0]:
                    output += os.read(master, 65536)
            shown_after = time.monotonic() - started
            self.assertIn(b"\x1b[38;5;", output, "no symbols")
            self.assertLess(shown_after, 2 * self.slowness, "waited too long for answers")
            for query in (b"\x1b[6n",):
                self.assertNotIn(query, output[output.index(b"\x1b[38;5;"):], "asks after each frame")
            os.write(master, b"q")
            deadline = time.monotonic() + 5 * self.slowness
            while process.poll() is None and time.monotonic() < deadline:
                if select.select([master], [], [], 0.1)[0]:
                    try:
                        output += os.read(master, 65536)
                    except OSError:
                        break
            self.assertEqual(process.wait(timeout=5 * self.slowness), 0)
            for picture in (b"\x1bP", b"\x1b_Ga=T"):
                self.assertNotIn(picture, output)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(master)


if __name__ == "__main__":
    sys.exit(run_tests(TerminalTest, __doc__, ("program", "recording", "probe")))
