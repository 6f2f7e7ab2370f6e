#!/usr/bin/env python3
"""intro-capture.exe under Wine against the host's intro-capture: the same
files, byte for byte, the same messages and exit statuses; and what differs
underneath on Windows: replacing a file only once the new one is complete,
Ctrl-C, the devices NUL and CON, and video, which it leaves to ffmpeg run by hand.

usage: capture_against_host.py HOST_CAPTURE WINE_RUN PREFIX CAPTURE_EXE

WINE_RUN is scripts/wine-run.sh, PREFIX the Wine prefix to run in.
"""

import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sdl"))
from intro_harness import Failure, check  # noqa: E402

# Windows ends a program that Ctrl-C stops with STATUS_CONTROL_C_EXIT,
# 0xC000013A; Wine passes on its low byte.
CONTROL_C_STATUS = 0x3A


class Programs:
    def __init__(self, host, wine_run, prefix, exe):
        self.commands = {"host": [host], "windows": [wine_run, prefix, exe]}

    def start(self, which, arguments, folder, **streams):
        return subprocess.Popen(self.commands[which] + arguments, cwd=folder, **streams)

    def run(self, which, arguments, folder):
        """Status, standard output and standard error, its line ends as
        Windows writes text (CRLF) made plain."""
        result = subprocess.run(self.commands[which] + arguments, cwd=folder, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=300)
        return result.returncode, result.stdout, result.stderr.replace(b"\r\n", b"\n")


def files_in(folder):
    """Each file's contents by its name; a folder's files under "folder/name"."""
    found = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            found.update({f"{name}/{inner}": data for inner, data in files_in(path).items()})
            found.setdefault(f"{name}/", b"")
            continue
        with open(path, "rb") as f:
            found[name] = f.read()
    return found


def both(programs, arguments):
    """Runs both programs in folders of their own; gives each one's result and files."""
    outcome = {}
    for which in ("host", "windows"):
        with tempfile.TemporaryDirectory(prefix="intro_capture_") as folder:
            outcome[which] = programs.run(which, arguments, folder), files_in(folder)
    return outcome["host"], outcome["windows"]


def same_results(host, windows, what, text=False):
    """Alike; with text, standard output too is compared as text."""
    (host_status, host_out, host_err), host_files = host
    (status, out, err), files = windows
    if text:
        out = out.replace(b"\r\n", b"\n")
    check(status == host_status, f"{what}: status {status}, not {host_status}; {err[:300]!r}")
    check(err == host_err, f"{what}: standard error {err[:300]!r}, not {host_err[:300]!r}")
    check(out == host_out, f"{what}: {len(out)} bytes on standard output differ from the host's {len(host_out)}")
    check(list(files) == list(host_files), f"{what}: wrote {list(files)}, not {list(host_files)}")
    for name in files:
        check(files[name] == host_files[name], f"{what}: {name} differs from the host's")


# ---- The cases ---------------------------------------------------------------

OUTPUTS = [
    ["--frames", "40"],
    ["--frames", "24", "--skip", "350", "--scale", "3", "-o", "big.gif"],
    ["--frames", "10", "-o", "-"],
    ["--format", "png", "--frames", "2"],
    ["--format", "png", "--frames", "3", "--skip", "700", "--scale", "aspect", "-o", "shot"],
    ["--format", "png", "--frames", "2", "-o", "./"],
    ["--format", "raw", "--frames", "20", "--skip", "5", "-o", "video.rgb"],
    ["--format", "raw", "--frames", "6", "--scale", "2"],
    ["--format", "y4m", "--frames", "4", "--skip", "30", "--scale", "aspect"],
    ["--frames", "6", "--skip", "12", "-o", "clip.y4m"],
]

BAD_COMMAND_LINES = [
    ["--frames"],
    ["--frames", "ten"],
    ["--frames", "0"],
    ["--skip", "-3"],
    ["--format", "bmp"],
    ["--scale", "5"],
    ["--colour"],
    ["picture.gif"],
    ["-o", "clip.avi"],
    ["--frames", "3", "-o", "no-such-folder/x.gif"],
    ["--frames", "3", "-o", "."],
    ["--format", "png", "--frames", "3", "-o", "no-such-folder/"],
    ["--format", "png", "--frames", "3", "-o", "."],
    ["--help"],
]


def outputs(programs):
    for arguments in OUTPUTS:
        host, windows = both(programs, arguments)
        check(host[0][0] == 0, f"{arguments}: the host's capture failed: {host[0][2][:300]!r}")
        same_results(host, windows, " ".join(arguments))
    return f"{len(OUTPUTS)} option sets alike to the byte"


def bad_command_lines(programs):
    statuses = set()
    for arguments in BAD_COMMAND_LINES:
        host, windows = both(programs, arguments)
        same_results(host, windows, " ".join(arguments), text=True)
        statuses.add(host[0][0])
    return f"{len(BAD_COMMAND_LINES)} command lines, statuses {sorted(statuses)}, messages alike"


def replacing_and_ctrl_c(programs):
    """A capture over an existing file leaves it as it was while the new one is
    written, and after Ctrl-C; one that completes replaces it."""
    details = []
    for format, name in (("gif", "keep.gif"), ("raw", "keep.rgb")):
        with tempfile.TemporaryDirectory(prefix="intro_capture_") as folder:
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(b"the earlier file")
            capture = programs.start("windows", ["--format", format, "--frames", "10000000", "-o", name], folder,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                deadline = time.monotonic() + 60
                while True:
                    if capture.poll() is not None:
                        raise Failure(f"{format}: ended early: {capture.stderr.read()[:300]!r}")
                    check(time.monotonic() < deadline, f"{format}: no temporary file grew: {os.listdir(folder)}")
                    temporary = [n for n in os.listdir(folder) if n != name]
                    if temporary and os.path.getsize(os.path.join(folder, temporary[0])) > 1 << 20:
                        break
                    time.sleep(0.05)
                check(temporary[0].startswith(name + ".partial-"), f"{format}: temporary file named {temporary[0]}")
                with open(path, "rb") as f:
                    check(f.read() == b"the earlier file", f"{format}: the earlier file changed while writing")
                capture.send_signal(signal.SIGINT)  # Wine makes it a Ctrl-C
                capture.wait(timeout=30)
            finally:
                if capture.poll() is None:
                    capture.kill()
                    capture.wait()
                capture.stderr.close()
            check(capture.returncode == CONTROL_C_STATUS,
                  f"{format}: status {capture.returncode} after Ctrl-C, not {CONTROL_C_STATUS}")
            # Wine's server closes the ended program's handles, and so
            # removes the file, a moment after the process is gone.
            deadline = time.monotonic() + 10
            while os.listdir(folder) != [name] and time.monotonic() < deadline:
                time.sleep(0.05)
            check(os.listdir(folder) == [name], f"{format}: left {sorted(os.listdir(folder))} after Ctrl-C")
            with open(path, "rb") as f:
                check(f.read() == b"the earlier file", f"{format}: the earlier file changed after Ctrl-C")

            arguments = ["--format", format, "--frames", "5", "-o", name]
            status, _, err = programs.run("windows", arguments, folder)
            check(status == 0 and err == b"", f"{format}: status {status} {err[:300]!r} over an existing file")
            _, host_files = both(programs, arguments)[0]
            check(files_in(folder) == host_files, f"{format}: the finished file differs from the host's")
        details.append(format)
    return "the earlier file kept while writing and after Ctrl-C, then replaced, for " + " and ".join(details)


def null_device(programs):
    # PNG frames are named after a prefix, which a device is not, as on the host.
    refused = b"intro-capture: cannot name PNG frames after NUL: it is a device or a pipe, not a regular file\n"
    for arguments, expected in ((["-o", "NUL"], (0, b"", b"")), (["--format", "raw", "-o", "nul"], (0, b"", b"")),
                                (["--format", "png", "-o", "NUL"], (1, b"", refused))):
        with tempfile.TemporaryDirectory(prefix="intro_capture_") as folder:
            status, out, err = programs.run("windows", ["--frames", "30"] + arguments, folder)
            check((status, out, err) == expected, f"{arguments}: status {status}, {err[:300]!r}")
            check(os.listdir(folder) == [], f"{arguments}: wrote {sorted(os.listdir(folder))[:5]}")
    return "-o NUL and -o nul write nothing and succeed; PNG frames after NUL refused"


def on_terminal(programs, arguments, folder):
    """Runs intro-capture.exe with all three standard streams on a terminal
    (Wine makes it the console); gives its status and what the terminal got."""
    master, slave = pty.openpty()
    try:
        capture = programs.start("windows", arguments, folder, stdin=slave, stdout=slave, stderr=slave,
                                 start_new_session=True)
    finally:
        os.close(slave)
    got = b""
    try:
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 1)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the terminal's last writer is gone
                    break
                if not chunk:
                    break
                got += chunk
        capture.wait(timeout=30)
    finally:
        if capture.poll() is None:
            capture.kill()
            capture.wait()
        os.close(master)
    return capture.returncode, got


def console(programs):
    with tempfile.TemporaryDirectory(prefix="intro_capture_") as folder:
        status, got = on_terminal(programs, ["--format", "raw", "--frames", "2", "-o", "CON"], folder)
        check(status == 0, f"-o CON: status {status}: {got[-300:]!r}")
        check(len(got) > 1000, f"-o CON: only {len(got)} bytes reached the console")
        check(os.listdir(folder) == [], f"-o CON: wrote {os.listdir(folder)}")
        status, got = on_terminal(programs, ["--format", "raw", "--frames", "2"], folder)
        check(status == 2, f"raw video to the console: status {status}, not 2")
        # Wine's console draws text with cursor moves in place of spaces.
        letters = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\s", b"", got)
        check(b"willnotwriterawvideotoaterminal" in letters, f"raw video to the console: printed {got[-300:]!r}")
    return "-o CON writes to the console; raw video to the console as standard output refused"


def video(programs):
    """The Windows build does not run ffmpeg: it says so, and keeps the earlier file."""
    with tempfile.TemporaryDirectory(prefix="intro_capture_") as folder:
        for name in ("clip.mp4", "clip.mkv"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"an earlier capture\n")
            status, out, err = programs.run("windows", ["--frames", "3", "-o", name], folder)
            check(status == 1, f"-o {name}: status {status}, not 1")
            check(err == b"intro-capture: this build cannot run ffmpeg itself: write --format y4m and pipe it into ffmpeg\n",
                  f"-o {name}: standard error {err[:300]!r}")
            check(out == b"", f"-o {name}: wrote {len(out)} bytes on standard output")
        check(files_in(folder) == {"clip.mkv": b"an earlier capture\n", "clip.mp4": b"an earlier capture\n"},
              f"video: left {list(files_in(folder))}")
    return "video refused in one line, the earlier files kept"


class AgainstHost(unittest.TestCase):
    """Each case prints what it compared; main() sets the programs."""

    programs = None

    def compare(self, case):
        start = time.monotonic()
        detail = case(self.programs)
        print(f"{self._testMethodName}: {detail} ({time.monotonic() - start:.1f} s)", flush=True)

    def test_outputs_alike(self):
        self.compare(outputs)

    def test_failing_command_lines_and_help_alike(self):
        self.compare(bad_command_lines)

    def test_replacing_a_file_and_ctrl_c(self):
        self.compare(replacing_and_ctrl_c)

    def test_the_null_device(self):
        self.compare(null_device)

    def test_the_console(self):
        self.compare(console)

    def test_video_refused(self):
        self.compare(video)


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    AgainstHost.programs = Programs(*(os.path.abspath(a) for a in sys.argv[1:5]))
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
