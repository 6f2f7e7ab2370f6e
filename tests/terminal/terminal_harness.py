"""What the terminal tests share: intro-term run in a tmux of its own (a
private server, no configuration) with the shell's view of the terminal
kept in files, the pane's cells read back with their colours, and the ramp's
colours to check them against.

The scripts take the programs' paths and a SLOWNESS that multiplies the time
limits, for builds that run slower (sanitizers, an emulator)."""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest


def emulator_omission():
    """Why the terminal tests are left out, or None. Under qemu-user
    (INTRO_EMULATOR) the program would be started by tmux's and xterm's own
    shells, which run it only through binfmt_misc, and its frames a second
    and its answers' round trips would be the emulator's; the platform's
    rules are the same code, tested in terminal_rules_test."""
    emulator = os.environ.get("INTRO_EMULATOR")
    if emulator:
        return f"intro-term's terminals under {emulator}: started by their shells, paced by the emulator"
    return None


class TerminalCase(unittest.TestCase):
    """A test of intro-term in a terminal: left out under an emulator."""
    program = None
    slowness = 1.0

    @classmethod
    def setUpClass(cls):
        reason = emulator_omission()
        if reason:
            raise unittest.SkipTest(reason)


def run_tests(case, doc, paths=("program",)):
    """The script's main: the programs' paths into case's PATHS, then the
    optional SLOWNESS; the usage, doc's last line, on a wrong count."""
    arguments = sys.argv[1:]
    if len(arguments) not in (len(paths), len(paths) + 1):
        print(doc.splitlines()[-1], file=sys.stderr)
        return 2
    for name, path in zip(paths, arguments):
        setattr(case, name, os.path.abspath(path))
    if len(arguments) > len(paths):
        case.slowness = float(arguments[-1])
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


def level_to_8bit(level):
    return (level * 255 + 31) // 63


# The ramp: entry i is red i >> 3, green and blue i >> 2, in 6-bit levels.
PALETTE = [(level_to_8bit(i >> 3), level_to_8bit(i >> 2), level_to_8bit(i >> 2)) for i in range(256)]


def ramp_like(colour):
    """Whether an RGB colour is one of the ramp's or the mean of some: green
    and blue alike, red about half of them. A symbol's colours are the mean
    of the pixels it stands for."""
    red, green, blue = colour
    return abs(green - blue) <= 1 and abs(2 * red - green) <= 8


def near_ramp(colour):
    """Whether an RGB colour is near enough the ramp's to be the picture's:
    green and blue about alike, red about half of them."""
    red, green, blue = colour
    return abs(green - blue) <= 3 and abs(2 * red - green) <= 14


def sixel_percent(level):
    """The whole percentage nearest to a 6-bit level."""
    return (level * 100 + 31) // 63


# The ramp's colours as sixel's percentages carry them: each entry's nearest.
SIXEL_PERCENTAGES = {(sixel_percent(i >> 3), sixel_percent(i >> 2), sixel_percent(i >> 2)) for i in range(256)}


def percent_shown_as(component):
    """The percentage an 8-bit component shows, or None: a terminal makes
    p percent p * 255 / 100 rounded one way or the other (xterm through 16
    bits, foot down), and no two percentages share a component."""
    for percent in range(101):
        if abs(component - percent * 255 / 100) < 1:
            return percent
    return None


def sixel_ramp_exact(colour):
    """Whether an RGB colour is exactly one of the ramp's at the nearest
    percentages, as the terminal shows those."""
    return tuple(percent_shown_as(component) for component in colour) in SIXEL_PERCENTAGES


def picture_box(shot):
    """The box around the pixels bright enough to be the picture's and in
    the ramp's colours: (left, top, right, bottom), or None."""
    left, top, right, bottom = shot.width, shot.height, -1, -1
    for y in range(0, shot.height):
        row = shot.row(y)
        for x in range(0, shot.width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if g > 40 and near_ramp((r, g, b)):
                left, right = min(left, x), max(right, x)
                top, bottom = min(top, y), max(bottom, y)
    return (left, top, right + 1, bottom + 1) if right >= 0 else None


def check_pixel_picture(case, shoot, pixel_fits, seconds):
    """Waits for the picture on the screens that shoot() takes, and checks
    it: a whole multiple of 320x240 to within a few pixels (its dark edges
    may fall below the brightness the box counts), pixel_fits every pixel,
    and moving. Returns its box, (left, top, right, bottom)."""
    shots = []

    def picture_up():
        shot = shoot()
        box = picture_box(shot)
        if box and box[2] - box[0] >= 300:
            shots.append(shot)
            return box
        return None
    box = wait_for(picture_up, seconds, interval=0.2)
    case.assertTrue(box, "no picture")
    left, top, right, bottom = box
    scale = round((right - left) / 320)
    case.assertLessEqual(abs(right - left - 320 * scale), 12, box)
    case.assertLessEqual(abs(bottom - top - 240 * scale), 12, box)
    shot = shots[-1]
    misfits = [shot.at(x, y) for y in range(top, bottom) for x in range(left, right) if not pixel_fits(shot.at(x, y))]
    case.assertEqual(misfits[:10], [], f"{len(misfits)} pixels not in the ramp's colours")
    case.assertTrue(wait_for(lambda: shoot().pixels != shot.pixels, seconds), "the picture stands still")
    return box


def check_ended_cleanly(case, status_path, stderr_path, shoot, seconds):
    """The program's status 0 in status_path once a key was sent, and the
    screen with no picture left on it."""
    case.assertTrue(wait_for(lambda: read_file(status_path), seconds), "a key did not end it")
    case.assertEqual(read_file(status_path).strip(), "0", read_file(stderr_path))
    case.assertTrue(wait_for(lambda: picture_box(shoot()) is None, seconds), "the picture stays")


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cell_colours(text):
    """The colours the cells of text show, from its SGR sequences: every
    cell's background and the foreground of every cell that is not blank,
    with reverse video (7) taken into account; as two lists, the 24-bit
    colours and the 256 colours' numbers."""
    direct, indexed = [], []
    foreground = background = None
    reverse = False
    position = 0
    for match in list(SGR.finditer(text)) + [None]:
        end = match.start() if match else len(text)
        for character in text[position:end]:
            if character in "\r\n":
                continue
            shown_fg, shown_bg = (background, foreground) if reverse else (foreground, background)
            for colour in ((shown_fg,) if character != " " else ()) + (shown_bg,):
                if isinstance(colour, tuple):
                    direct.append(colour)
                elif isinstance(colour, int):
                    indexed.append(colour)
        if not match:
            break
        position = match.end()
        numbers = [int(n) if n else 0 for n in match.group(1).split(";")]
        i = 0
        while i < len(numbers):
            n = numbers[i]
            if n in (38, 48) and i + 4 < len(numbers) and numbers[i + 1] == 2:
                colour, i = tuple(numbers[i + 2:i + 5]), i + 5
            elif n in (38, 48) and i + 2 < len(numbers) and numbers[i + 1] == 5:
                colour, i = numbers[i + 2], i + 3
            else:
                if n == 0:
                    foreground = background = None
                    reverse = False
                elif n == 7:
                    reverse = True
                elif n == 27:
                    reverse = False
                elif n == 39:
                    foreground = None
                elif n == 49:
                    background = None
                i += 1
                continue
            if n == 38:
                foreground = colour
            else:
                background = colour
    return direct, indexed


class Tmux:
    """A tmux server of its own, with one detached session."""

    def __init__(self, folder, width, height, env):
        self.socket = os.path.join(folder, "tmux.socket")
        self.env = dict(env)
        self.tmux(["new-session", "-d", "-x", str(width), "-y", str(height), "-s", "t", "sh"])

    def tmux(self, arguments, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + arguments, env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=check, text=True,
                              errors="replace").stdout

    def keys(self, *keys):
        self.tmux(["send-keys", "-t", "t"] + list(keys))

    def type_line(self, line):
        self.tmux(["send-keys", "-t", "t", "-l", line])
        self.keys("Enter")

    def cells(self):
        """The pane's visible cells, with their colours as SGR sequences."""
        return self.tmux(["capture-pane", "-t", "t", "-p", "-e"])

    def text(self):
        return self.tmux(["capture-pane", "-t", "t", "-p"])

    def show(self, name):
        """A value of the pane's: alternate_on, cursor_flag, pane_pid..."""
        return self.tmux(["display-message", "-t", "t", "-p", "#{" + name + "}"]).strip()

    def resize(self, width, height):
        self.tmux(["resize-window", "-t", "t", "-x", str(width), "-y", str(height)])

    def stop(self):
        self.tmux(["kill-server"], check=False)


def wait_for(condition, seconds, interval=0.05):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def read_file(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Run:
    """intro-term started from the pane's shell, which keeps stty -g before
    and after it, its exit status and its standard error in files."""

    def __init__(self, tmux, folder, program, arguments=(), env=()):
        self.tmux = tmux
        self.folder = folder
        self.path = lambda name: os.path.join(folder, name)
        for name in ("before", "after", "status", "stderr"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))
        # In a subshell that outlasts Ctrl-C: the interactive shell would drop
        # the rest of the line with it.
        command = " ".join(["(trap : INT; stty -g >" + shlex.quote(self.path("before")) + ";",
                            " ".join(f"{k}={shlex.quote(v)}" for k, v in env),
                            shlex.quote(program), *map(shlex.quote, arguments),
                            "2>" + shlex.quote(self.path("stderr")) + ";",
                            "echo $? >" + shlex.quote(self.path("status")) + ";",
                            "stty -g >" + shlex.quote(self.path("after")) + ")"])
        tmux.type_line("clear; " + command)

    def status(self, seconds):
        """The exit status once the shell has the terminal back, or None."""
        done = wait_for(lambda: read_file(self.path("after")), seconds)
        return int(read_file(self.path("status"))) if done else None

    def stderr(self):
        return read_file(self.path("stderr")) or ""

    def modes_kept(self):
        before, after = read_file(self.path("before")), read_file(self.path("after"))
        return before is not None and before == after


def program_pid(tmux, name):
    """The pid of the program called name among the pane shell's
    descendants, or None."""
    children = {}
    for line in subprocess.run(["ps", "-e", "-o", "pid=,ppid=,comm="], stdout=subprocess.PIPE,
                               text=True).stdout.splitlines():
        pid, parent, command = line.split(None, 2)
        children.setdefault(int(parent), []).append((int(pid), command.strip()))
    waiting = [int(tmux.show("pane_pid"))]
    while waiting:
        for pid, command in children.get(waiting.pop(), []):
            if command == name[:15]:
                return pid
            waiting.append(pid)
    return None
