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
import tempfile
import time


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


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cell_colours(text):
    """The 24-bit and the 256 colours that the SGR sequences in text set,
    as two lists."""
    direct, indexed = [], []
    for match in SGR.finditer(text):
        numbers = [int(n) if n else 0 for n in match.group(1).split(";")]
        i = 0
        while i < len(numbers):
            if numbers[i] in (38, 48) and i + 4 < len(numbers) and numbers[i + 1] == 2:
                direct.append(tuple(numbers[i + 2:i + 5]))
                i += 5
            elif numbers[i] in (38, 48) and i + 2 < len(numbers) and numbers[i + 1] == 5:
                indexed.append(numbers[i + 2])
                i += 3
            else:
                i += 1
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
