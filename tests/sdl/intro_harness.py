"""What the end-to-end scripts share: a private Xvfb screen (24-bit, no TCP),
the intro run in it with its output kept in files, xdotool for keys and
window changes, ImageMagick's import for screenshots, the checks on a
screenshot, and the unittest case class with its main().

The scripts take the intro's path, maybe another program's, and a SLOWNESS
that multiplies the time limits, for builds that run slower (sanitizers).
"""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024


def level_to_8bit(level):
    return (level * 255 + 31) // 63


# The ramp: entry i is red i >> 3, green and blue i >> 2, in 6-bit levels.
PALETTE = [(level_to_8bit(i >> 3), level_to_8bit(i >> 2), level_to_8bit(i >> 2)) for i in range(256)]
PALETTE_COLOURS = set(PALETTE)
BLACK = (0, 0, 0)


class Failure(AssertionError):
    """A check that failed: unittest counts it as a failure, not an error."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def gpu_path_unchecked(pace=False):
    """Why the GPU path's picture (or with pace, its pace) cannot be checked
    here, or None. A cross build's tests run under qemu-user, which
    INTRO_EMULATOR names: there the pace is the emulator's, and under qemu-arm
    Mesa's llvmpipe, whose generated code qemu runs, draws the picture some
    rows off (softpipe, which generates none, draws it right, too slowly to
    test); on a board the GPU path runs on its own driver."""
    emulator = os.environ.get("INTRO_EMULATOR")
    if emulator and pace:
        return f"the GPU path under {emulator} keeps the emulator's pace"
    if emulator and os.path.basename(emulator) in ("qemu-arm", "qemu-arm-static"):
        return f"llvmpipe's generated code under {emulator} draws the GPU path's picture some rows off"
    return None


# ---- Processes ---------------------------------------------------------------

def start_xvfb(folder, log_name="xvfb.log"):
    """Xvfb on a display it picks itself; returns the process and ':N'."""
    read_end, write_end = os.pipe()
    log_path = os.path.join(folder, log_name)
    with open(log_path, "wb") as log:
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 60
    while not number.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        ready, _, _ = select.select([read_end], [], [], max(remaining, 0))
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            os.close(read_end)
            stop(xvfb)
            with open(log_path, "rb") as log:
                raise Failure("Xvfb did not start: " + log.read().decode(errors="replace")[-500:])
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def stop(process):
    """Ends a process we started, by its own handle, and waits for it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def close_helper(process):
    """Ends a helper that runs until its standard input closes: closes its
    pipes and waits for it, stopping it if it does not end by itself."""
    process.stdin.close()
    process.stdout.close()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        stop(process)


def default_signals():
    # As from a terminal: SIGINT and SIGTERM at their defaults even if whoever
    # runs the tests ignores them, so that SDL takes them over.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)


STDIN_CLOSED = "closed"


def closed_stdin_and_default_signals():
    os.close(0)
    default_signals()


class Intro:
    """One run of the program, its output kept in files. Its standard input is
    /dev/null, or a file descriptor, or STDIN_CLOSED for none at all."""

    def __init__(self, path, env, folder, name, stdin=subprocess.DEVNULL, args=()):
        self.out_path = os.path.join(folder, name + ".out")
        self.err_path = os.path.join(folder, name + ".err")
        closed = stdin == STDIN_CLOSED
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([path, *args], env=env, stdin=None if closed else stdin, stdout=out, stderr=err,
                                            preexec_fn=closed_stdin_and_default_signals if closed else default_signals)

    def printed(self):
        with open(self.out_path, "rb") as out, open(self.err_path, "rb") as err:
            return out.read(), err.read()

    def running(self):
        return self.process.poll() is None

    def wait(self, seconds):
        """Seconds until it ended, or None if it still runs after that many."""
        start = time.monotonic()
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None
        return time.monotonic() - start


def run(args, env, timeout=60):
    return subprocess.run(args, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


# ---- Screenshots -------------------------------------------------------------

class Shot:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def row(self, y, left=0, right=None):
        right = self.width if right is None else right
        return self.pixels[3 * (y * self.width + left):3 * (y * self.width + right)]


X_SCREENSHOT = ["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"]


def screenshot(env, command=X_SCREENSHOT):
    """The screen as an 8-bit PPM from command (ImageMagick's import by default)."""
    result = run(command, env)
    check(result.returncode == 0, f"{command[0]} failed: " + result.stderr.decode(errors="replace")[-500:])
    data = result.stdout
    # P6 header: magic, width, height, maximum, each after white space or comments.
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    check(fields[0] == b"P6" and fields[3] == b"255", f"{command[0]} gave no 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:position + 1 + 3 * width * height]
    check(len(pixels) == 3 * width * height, "short screenshot")
    return Shot(width, height, pixels)


def content_box(shot, area):
    """Bounding box (left, top, right, bottom), inclusive, of what is not black inside area."""
    ax, ay, aw, ah = area
    left, right, top, bottom = None, None, None, None
    for y in range(ay, ay + ah):
        row = shot.row(y, ax, ax + aw)
        stripped = row.lstrip(b"\0")
        if not stripped:
            continue
        first = (len(row) - len(stripped)) // 3
        last = (len(row.rstrip(b"\0")) - 1) // 3
        left = first if left is None else min(left, first)
        right = last if right is None else max(right, last)
        top = y if top is None else top
        bottom = y
    check(top is not None, "the picture is all black")
    return ax + left, top, ax + right, bottom


def check_picture(shot, area, crisp, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
    """The checks on one screenshot of the intro's window, which covers area
    (x, y, width, height) of the screen. Returns the picture's rectangle."""
    ax, ay, aw, ah = area
    check((shot.width, shot.height) == screen, f"screen is {shot.width}x{shot.height}")
    left, top, right, bottom = content_box(shot, area)

    # Its top-left pixel is entry 255 (every glyph bit sets it and the filter
    # never touches row 0), so the picture starts exactly at the box's corner.
    check(shot.at(left, top) == PALETTE[255], f"top-left pixel is {shot.at(left, top)}, not entry 255")
    # As large as fits, 4:3, centred: full width with bars above and below, or
    # full height with bars left and right.
    if 3 * aw <= 4 * ah:
        width, height = aw, round(aw * 3 / 4)
    else:
        width, height = round(ah * 4 / 3), ah
    x, y = ax + (aw - width) // 2, ay + (ah - height) // 2
    check(abs(left - x) <= 1 and abs(top - y) <= 1,
          f"picture starts at {left},{top}, not centred at {x},{y} for {width}x{height}")
    x, y = left, top
    # The last column has something in it; the bottom two rows are black, so
    # what shows ends with row 197 of 200.
    check(abs(right - (x + width - 1)) <= 1, f"picture ends at column {right}, not {x + width - 1}")
    row_197_end = y + (198 * height) // 200 - 1
    check(abs(bottom - row_197_end) <= 2, f"picture content ends at row {bottom}, not about {row_197_end}")

    # Block centres: each of the 320x200 pixels in one of the palette's colours,
    # rows 198 and 199 black, and where blocks are large, no blur around the centre.
    off_palette, not_crisp, lit_bottom = [], [], []
    for sy in range(200):
        cy = y + int((sy + 0.5) * height / 200)
        for sx in range(320):
            cx = x + int((sx + 0.5) * width / 320)
            colour = shot.at(cx, cy)
            if colour not in PALETTE_COLOURS:
                off_palette.append((sx, sy, colour))
            if sy >= 198 and colour != BLACK:
                lit_bottom.append((sx, sy, colour))
            if crisp and any(shot.at(cx + dx, cy + dy) != colour for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                not_crisp.append((sx, sy))
    check(not off_palette, f"{len(off_palette)} block centres off the palette, first {off_palette[:3]}")
    check(not lit_bottom, f"bottom two rows not black: {lit_bottom[:3]}")
    check(not not_crisp, f"{len(not_crisp)} blocks blurred around their centre, first {not_crisp[:3]}")
    return x, y, width, height


def settled_picture(env, area=(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), tries=5):
    """A screenshot and the rectangle of the crisp picture in area. Under Wine
    a frame reaches the X server in parts, so a screenshot can catch the top
    of one frame over the bottom of the last: such a one is taken again."""
    for attempt in range(tries):
        shot = screenshot(env)
        try:
            return shot, check_picture(shot, area, crisp=True)
        except Failure:
            if attempt == tries - 1:
                raise
            time.sleep(0.05)


def picture_bytes(shot, rect):
    x, y, width, height = rect
    return b"".join(shot.row(row, x, x + width) for row in range(y, y + height))


# ---- The intro on the shared screen --------------------------------------------

class Harness:
    def __init__(self, intro_path, closer_path, slowness, display, folder):
        self.intro_path, self.closer_path, self.slowness = intro_path, closer_path, slowness
        self.folder = folder
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION")}
        env["DISPLAY"] = display
        self.env = env
        self.runs = 0

    def start(self, env=None, stdin=subprocess.DEVNULL, args=()):
        self.runs += 1
        return Intro(self.intro_path, self.env if env is None else env, self.folder, f"run{self.runs}", stdin, args)

    def window_of(self, intro, env=None):
        """Waits until the intro's window is visible and has shown a first frame."""
        env = self.env if env is None else env
        deadline = time.monotonic() + 60 * self.slowness
        window = None
        while window is None:
            check(intro.running(), "ended before its window showed: %r" % (intro.printed(),))
            check(time.monotonic() < deadline, "no visible window")
            found = run(["xdotool", "search", "--onlyvisible", "--name", "^intro$"], env).stdout.split()
            if found:
                window = found[0].decode()
            else:
                time.sleep(0.05)
        while True:
            shot = screenshot(env)
            if any(shot.at(x, y) == PALETTE[255] for x in range(4) for y in range(SCREEN_HEIGHT // 2)):
                return window
            check(intro.running(), "ended before its first frame")
            check(time.monotonic() < deadline, "no frame drawn")
            time.sleep(0.05)

    def check_ends_cleanly(self, intro, what):
        """After what was done: ends within a second (times SLOWNESS), status 0, silent."""
        limit = 1.0 * self.slowness
        took = intro.wait(limit)
        check(took is not None, f"still running {limit:.1f} s after {what}")
        check(intro.process.returncode == 0, f"exit status {intro.process.returncode} after {what}")
        out, err = intro.printed()
        check(out == b"" and err == b"", f"printed {out[:200]!r} {err[:300]!r}")
        return took

    def check_still_running(self, intro, what):
        # Long enough for dozens of frames, each of which polls the keyboard.
        check(intro.wait(0.5 * self.slowness) is None, f"ended after {what}: %r" % (intro.printed(),))


# ---- The test cases ------------------------------------------------------------

class IntroTestCase(unittest.TestCase):
    """Cases that share one Xvfb screen and self.harness on it; main() sets
    the paths and the slowness."""

    intro_path = closer_path = None
    slowness = 1.0

    @classmethod
    def setUpClass(cls):
        folder = tempfile.TemporaryDirectory(prefix="intro_e2e_")
        cls.addClassCleanup(folder.cleanup)
        xvfb, display = start_xvfb(folder.name)
        cls.addClassCleanup(stop, xvfb)
        cls.harness = Harness(cls.intro_path, cls.closer_path, cls.slowness, display, folder.name)

    def detail(self, text):
        """What a case measured, printed beside its name."""
        print(f"{self._testMethodName}: {text}", flush=True)


def main(test_case, usage, with_closer=False):
    """Reads INTRO [SEND_CLOSE_REQUEST] [SLOWNESS] and runs test_case's tests;
    returns the exit status."""
    names = 2 if with_closer else 1
    arguments = sys.argv[1:]
    if len(arguments) not in (names, names + 1):
        print(usage, file=sys.stderr)
        return 2
    test_case.intro_path = os.path.abspath(arguments[0])
    test_case.closer_path = os.path.abspath(arguments[1]) if with_closer else None
    test_case.slowness = float(arguments[names]) if len(arguments) > names else 1.0
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1
