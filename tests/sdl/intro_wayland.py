#!/usr/bin/env python3
"""The real intro on Wayland, in a headless sway of its own (pixman renderer,
no input devices, a private runtime folder; as nobody where the tests run as
root, since sway will not run as root), with grim for screenshots in the
output's own pixels and wtype for keys: full-screen and in a window at output
scales 1, 1.5 and 2 on both paths, the keys, the compositor's close and the
signal that end it, its pace and a window hidden in the scratchpad, the
driver it takes, a second screen, what it says where it would need X11 and
where the compositor goes away.

usage: intro_wayland.py INTRO [SLOWNESS]

SLOWNESS multiplies the time limits, for builds that run slower (sanitizers).
"""

import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from intro_harness import Failure, Intro, check, check_picture, gpu_path_unchecked, run, screenshot, stop

OUTPUT = "HEADLESS-1"
SCREEN = (1920, 1080)  # the output's own pixels, at every scale
FULL_SCREEN = (0, 0) + SCREEN
FRAME_RATE = 25_175_000 / (800 * 449)


def steady_rate(times):
    """Frames a second between two frames that came on time. The intro keeps
    a running deadline and catches up after a delay, so a span that starts on
    a late frame and ends on a prompt one counts the catching up as speed.
    Frame i is late by its time less i periods, plus a constant; the least
    late frame of the first third and of the last third bound the span."""
    late = [t - i / FRAME_RATE for i, t in enumerate(times)]
    third = len(times) // 3
    first = min(range(third), key=late.__getitem__)
    last = min(range(len(times) - third, len(times)), key=late.__getitem__)
    return (last - first) / (times[last] - times[first])

SWAY_CONFIG = f"""xwayland disable
output {OUTPUT} mode {SCREEN[0]}x{SCREEN[1]} scale 1
default_border none
default_floating_border none
for_window [app_id="intro"] floating enable
"""


def start_sway(folder, log_name):
    """A headless sway in a runtime folder of its own; returns the process, that
    folder and the environment for its clients."""
    runtime = tempfile.mkdtemp(prefix="intro_sway_")
    config = os.path.join(runtime, "config")
    with open(config, "w") as out:
        out.write(SWAY_CONFIG)
    as_user = {}
    if os.getuid() == 0:
        nobody = pwd.getpwnam("nobody")
        for path in (runtime, config):
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
        as_user = dict(user=nobody.pw_uid, group=nobody.pw_gid, extra_groups=[])
    sway_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime, "XDG_RUNTIME_DIR": runtime,
                "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
    log_path = os.path.join(folder, log_name)
    with open(log_path, "wb") as log:
        sway = subprocess.Popen(["sway", "-c", config], env=sway_env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=log, **as_user)
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK") and not k.startswith("SDL_")}
    env["XDG_RUNTIME_DIR"] = runtime
    deadline = time.monotonic() + 60
    while True:
        names = os.listdir(runtime)
        sockets = [n for n in names if re.fullmatch(r"wayland-\d+", n)]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        if sockets and ipc:
            env.update(WAYLAND_DISPLAY=sockets[0], SWAYSOCK=os.path.join(runtime, ipc[0]))
            if run(["swaymsg", "-t", "get_outputs"], env).returncode == 0:
                return sway, runtime, env
        if sway.poll() is not None or time.monotonic() > deadline:
            stop(sway)
            shutil.rmtree(runtime, ignore_errors=True)
            with open(log_path, "rb") as log:
                raise Failure("sway did not start: " + log.read().decode(errors="replace")[-1000:])
        time.sleep(0.05)


def swaymsg(env, *command):
    result = run(["swaymsg", *command], env)
    check(result.returncode == 0, f"swaymsg {' '.join(command)}: {result.stdout[-300:]!r} {result.stderr[-300:]!r}")
    return result.stdout


def wtype(env, *arguments):
    # Without a pause first, the compositor has not yet taken in the new
    # virtual keyboard, and the first key is lost.
    result = run(["wtype", "-s", "100", *arguments], env)
    check(result.returncode == 0, f"wtype {' '.join(arguments)}: {result.stderr[-300:]!r}")


def grim(env, output=OUTPUT):
    return screenshot(env, ["grim", "-o", output, "-t", "ppm", "-"])


def intro_rect(env):
    """The intro's window in the layout's (logical) coordinates, or None."""
    def find(node):
        if node.get("app_id") == "intro":
            return node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = find(child)
            if found is not None:
                return found
        return None
    node = find(json.loads(swaymsg(env, "-t", "get_tree")))
    if node is None:
        return None
    r = node["rect"]
    return r["x"], r["y"], r["width"], r["height"]


def seams(shot, rect):
    """The rows and the columns of the picture at rect that are blends: each
    unlike both of its neighbours (a solid core, at least two lines wide where
    a pixel is three or more lines, is like one of them). Returns the two lists
    of offsets in the picture and the widest run of neighbouring blend lines."""
    x, y, width, height = rect
    rows = [shot.row(row, x, x + width) for row in range(y, y + height)]
    columns = [b"".join(r[3 * c:3 * c + 3] for r in rows) for c in range(width)]
    found, widest = [], 0
    for lines in (rows, columns):
        blends = [i for i in range(1, len(lines) - 1) if lines[i] != lines[i - 1] and lines[i] != lines[i + 1]]
        blend_set, run_length = set(blends), 0
        for i in range(1, len(lines) - 1):
            run_length = run_length + 1 if i in blend_set else 0
            widest = max(widest, run_length)
        found.append(blends)
    return found[0], found[1], widest


class Wayland(unittest.TestCase):
    intro_path = None
    slowness = 1.0

    @classmethod
    def setUpClass(cls):
        folder = tempfile.TemporaryDirectory(prefix="intro_wayland_")
        cls.addClassCleanup(folder.cleanup)
        cls.folder = folder.name
        cls.sway, runtime, cls.env = start_sway(cls.folder, "sway.log")
        cls.addClassCleanup(shutil.rmtree, runtime, True)
        cls.addClassCleanup(stop, cls.sway)
        cls.runs = 0

    def setUp(self):
        swaymsg(self.env, "output", OUTPUT, "mode", f"{SCREEN[0]}x{SCREEN[1]}", "scale", "1")

    def detail(self, text):
        print(f"{self._testMethodName}: {text}", flush=True)

    def start(self, args=(), env=None):
        type(self).runs += 1
        return Intro(self.intro_path, self.env if env is None else env, self.folder, f"run{self.runs}", args=args)

    def set_scale(self, scale):
        swaymsg(self.env, "output", OUTPUT, "mode", f"{SCREEN[0]}x{SCREEN[1]}", "scale", str(scale))

    def window_area(self, intro, scale):
        """The intro's window in the output's pixels, once sway has it."""
        deadline = time.monotonic() + 60 * self.slowness
        while True:
            check(intro.running(), "ended before its window showed: %r" % (intro.printed(),))
            rect = intro_rect(self.env)
            if rect is not None:
                return tuple(round(v * scale) for v in rect)
            check(time.monotonic() < deadline, "no window")
            time.sleep(0.05)

    def window_up(self, intro, env):
        """Once sway has the intro's window, and a second more for frames."""
        deadline = time.monotonic() + 60 * self.slowness
        while intro_rect(env) is None:
            check(intro.running(), "ended before its window showed: %r" % (intro.printed(),))
            check(time.monotonic() < deadline, "no window")
            time.sleep(0.05)
        time.sleep(1.0 * self.slowness)
        check(intro.running(), "ended as it drew: %r" % (intro.printed(),))

    def picture(self, intro, area, crisp, env=None, output=OUTPUT, screen=SCREEN):
        """A screenshot and the rectangle of the intro's picture in area, once it shows."""
        deadline = time.monotonic() + 60 * self.slowness
        while True:
            check(intro.running(), "ended before it drew: %r" % (intro.printed(),))
            shot = grim(self.env if env is None else env, output)
            try:
                return shot, check_picture(shot, area, crisp, screen)
            except Failure:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def ends_cleanly(self, intro, what):
        limit = 1.0 * self.slowness
        check(intro.wait(limit) is not None, f"still running {limit:.1f} s after {what}")
        out, err = intro.printed()
        check(intro.process.returncode == 0, f"exit status {intro.process.returncode} after {what}: {err[:300]!r}")
        check(out == b"" and err == b"", f"printed {out[:200]!r} {err[:300]!r}")

    def still_running(self, intro, what):
        check(intro.wait(0.5 * self.slowness) is None, f"ended after {what}: %r" % (intro.printed(),))

    def drawn(self, scale, args=(), renderer="auto"):
        """The intro at an output scale until SIGTERM: the picture's rectangle
        in the output's pixels, its seams, and the window's area."""
        self.set_scale(scale)
        intro = self.start(args=["--renderer", renderer, *args])
        try:
            area = self.window_area(intro, scale) if args else FULL_SCREEN
            # Crisp around every pixel's centre where pixels are four lines or more.
            crisp = min(area[2] / 320, area[3] / 240) >= 4
            shot, rect = self.picture(intro, area, crisp)
            rows, columns, widest = seams(shot, rect)
            check(widest <= 1, f"a blend {widest} lines wide")
            intro.process.send_signal(signal.SIGTERM)
            self.ends_cleanly(intro, "SIGTERM")
            return rect, (rows, columns), area
        finally:
            stop(intro.process)

    def test_full_screen_and_window_at_each_scale(self):
        """The same device pixels at every scale: full-screen the picture of
        scale 1; in the default window, the window's pixels (its size is the
        desktop's, 640x480 at scale 2, 1280x960 in pixels as at scale 1)."""
        found = {}
        for place, args in (("full-screen", ()), ("window", ("--window",))):
            for scale in (1, 1.5, 2):
                with self.subTest(place=place, scale=scale):
                    found[place, scale] = self.drawn(scale, args)
        check(len(found) == 6, "not every case drew")
        full = found["full-screen", 1]
        check(full[0] == (240, 0, 1440, 1080), f"full-screen picture at {full[0]}")
        for scale in (1.5, 2):
            other = found["full-screen", scale]
            check(other[:2] == full[:2], f"full-screen at scale {scale}: {other[0]}, seams differ from scale 1")
        window_1, window_2 = found["window", 1], found["window", 2]
        check(window_1[2][2:] == window_2[2][2:] == (1280, 960), f"windows {window_1[2]} and {window_2[2]}")
        check(window_1[1] == window_2[1], "the window's seams at scale 2 differ from those at scale 1")
        self.detail("; ".join(f"{p} x{s}: {r[0][2]}x{r[0][3]} at {r[0][0]},{r[0][1]}" for (p, s), r in found.items()))

    def test_gpu_path_alike(self):
        if gpu_path_unchecked():
            self.skipTest(gpu_path_unchecked())
        for scale in (1, 1.5, 2):
            with self.subTest(scale=scale):
                rect, _, _ = self.drawn(scale, renderer="gpu")
                check(rect == (240, 0, 1440, 1080), f"GPU path at scale {scale}: picture at {rect}")
        self.detail("1440x1080 at 240,0 at scales 1, 1.5 and 2, no blend wider than a pixel")

    def test_lone_shift_then_a_key(self):
        intro = self.start()
        try:
            self.picture(intro, FULL_SCREEN, crisp=True)
            wtype(self.env, "-M", "shift", "-s", "100", "-m", "shift")
            self.still_running(intro, "a lone Shift")
            start = time.monotonic()
            wtype(self.env, "a")
            self.ends_cleanly(intro, "the key a")
            self.detail(f"ended {time.monotonic() - start:.2f} s after a key")
        finally:
            stop(intro.process)

    def test_closed_by_the_compositor(self):
        intro = self.start(args=["--window"])
        try:
            self.picture(intro, self.window_area(intro, 1), crisp=True)
            swaymsg(self.env, '[app_id="intro"]', "kill")
            self.ends_cleanly(intro, "the compositor closed its window")
        finally:
            stop(intro.process)

    def frames_drawn_then_hidden(self, renderer):
        """The times, in seconds, at which the intro attached a buffer to its
        surface (one a frame on either path), while shown for 3 s, in sway's
        scratchpad for 2 s, and shown again for 2 s."""
        intro = self.start(args=["--renderer", renderer], env=dict(self.env, WAYLAND_DEBUG="client"))
        try:
            self.picture(intro, FULL_SCREEN, crisp=True)
            time.sleep(3)
            swaymsg(self.env, '[app_id="intro"]', "move", "scratchpad")
            time.sleep(2)
            swaymsg(self.env, '[app_id="intro"]', "scratchpad", "show")
            time.sleep(2)
            intro.process.send_signal(signal.SIGTERM)
            check(intro.wait(1.0 * self.slowness) is not None and intro.process.returncode == 0, "did not end cleanly")
        finally:
            stop(intro.process)
        _, err = intro.printed()
        return [float(t) / 1000 for t in re.findall(rb"\[\s*(\d+\.\d+)\]\s*-> wl_surface@\d+\.attach\(", err)]

    def test_pace_then_hidden_in_the_scratchpad(self):
        """Frames at 70.086 a second on the software path (a loose bound: the
        machine may be loaded; the GPU path on llvmpipe needs more cores than
        a loaded machine has); on either path none while the window is in the
        scratchpad, where sway stops its frame callbacks, and drawn again
        when it is shown."""
        found = []
        for renderer in ("software", "gpu"):
            with self.subTest(renderer=renderer):
                if renderer == "gpu" and gpu_path_unchecked(pace=True):
                    self.skipTest(gpu_path_unchecked(pace=True))
                times = self.frames_drawn_then_hidden(renderer)
                check(len(times) > 100, f"{len(times)} frames drawn")
                gaps = [b - a for a, b in zip(times, times[1:])]
                hidden = max(range(len(gaps)), key=gaps.__getitem__)
                check(gaps[hidden] > 1.5, f"the longest pause between frames is {gaps[hidden]:.2f} s, not the hidden 2 s")
                again = len(times) - hidden - 1
                check(again > 20, f"{again} frames after it was shown again")
                text = f"{renderer}: none for {gaps[hidden]:.2f} s in the scratchpad, {again} after"
                if renderer == "software":
                    # The first second is start-up; the last 0.3 s before hiding, the quarter second's wait.
                    shown = [t for t in times[:hidden + 1] if times[0] + 1 <= t <= times[hidden] - 0.3]
                    rate = steady_rate(shown)
                    # Slower builds (sanitizers, unoptimised) may not keep up on a loaded machine.
                    check(0.75 * FRAME_RATE / self.slowness <= rate <= 1.02 * FRAME_RATE, f"{rate:.2f} frames a second")
                    text += f", {rate:.2f} frames a second before"
                found.append(text)
        self.detail("; ".join(found))

    def test_screensaver_needs_x11(self):
        for how, args, extra in (("-root", ["-root"], {}), ("--window-id", ["--window-id", "0x200007"], {}),
                                 ("XSCREENSAVER_WINDOW", [], {"XSCREENSAVER_WINDOW": "0x200007"})):
            with self.subTest(how=how):
                intro = self.start(args=args, env=dict(self.env, **extra))
                try:
                    check(intro.wait(30 * self.slowness) is not None, "still running")
                    out, err = intro.printed()
                    lines = err.decode(errors="replace").split("\n")
                    check(intro.process.returncode == 1, f"exit status {intro.process.returncode}")
                    check(out == b"" and len(lines) == 2 and lines[1] == "" and lines[0].startswith(
                        "intro: a window of another program needs an X display: "), f"printed {out!r} {err!r}")
                finally:
                    stop(intro.process)
        self.detail(lines[0])

    def test_wayland_before_x11_and_sdl_videodriver(self):
        """With DISPLAY set as well (here to no server) Wayland is taken;
        SDL_VIDEODRIVER=x11 still has the last word."""
        env = dict(self.env, DISPLAY=":9999")
        intro = self.start(env=env)
        try:
            self.picture(intro, FULL_SCREEN, crisp=True)
            intro.process.send_signal(signal.SIGTERM)
            self.ends_cleanly(intro, "SIGTERM")
        finally:
            stop(intro.process)
        intro = self.start(env=dict(env, SDL_VIDEODRIVER="x11"))
        try:
            check(intro.wait(30 * self.slowness) is not None, "still running on x11 without an X server")
            out, err = intro.printed()
            check(intro.process.returncode == 1 and out == b"" and err.count(b"\n") == 1, f"printed {err!r}")
        finally:
            stop(intro.process)
        self.detail(f"drawn on Wayland with DISPLAY set; with SDL_VIDEODRIVER=x11: {err.decode().strip()}")

    def test_second_screen(self):
        """--display 1 is sway's second output, once there is one; before, a
        mistake (status 2)."""
        intro = self.start(args=["--display", "1"])
        try:
            check(intro.wait(30 * self.slowness) is not None, "still running")
            _, err = intro.printed()
            lines = err.decode(errors="replace").split("\n")
            check(intro.process.returncode == 2 and lines[0] == "intro: no screen 1: there is one screen, number 0",
                  f"status {intro.process.returncode}: {err!r}")
        finally:
            stop(intro.process)
        type(self).runs += 1
        sway, runtime, env = start_sway(self.folder, f"sway{self.runs}.log")
        try:
            swaymsg(env, "create_output")
            swaymsg(env, "output", "HEADLESS-2", "mode", "1280x1024", "scale", "2")
            intro = self.start(args=["--display", "1"], env=env)
            try:
                _, rect = self.picture(intro, (0, 0, 1280, 1024), True, env, "HEADLESS-2", (1280, 1024))
                check(rect == (0, 32, 1280, 960), f"picture at {rect} on the second screen")
                intro.process.send_signal(signal.SIGTERM)
                self.ends_cleanly(intro, "SIGTERM")
            finally:
                stop(intro.process)
        finally:
            stop(sway)
            shutil.rmtree(runtime, ignore_errors=True)
        self.detail(f"{lines[0]}; with a second output at scale 2, 1280x960 at 0,32 there")

    def test_compositor_killed(self):
        """A compositor that goes away is no user's key: on either path, and
        killed or shut down, the intro says so in one line naming its socket,
        with status 1, as it does where an X server goes."""
        found = []
        for renderer, how in (("software", signal.SIGKILL), ("gpu", signal.SIGKILL), ("software", signal.SIGTERM)):
            with self.subTest(renderer=renderer, how=how.name):
                type(self).runs += 1
                sway, runtime, env = start_sway(self.folder, f"sway{self.runs}.log")
                try:
                    intro = self.start(args=["--renderer", renderer], env=env)
                    try:
                        if renderer == "gpu" and gpu_path_unchecked():
                            # Its picture is drawn some rows off there: that
                            # its window is up and drawing is enough here.
                            self.window_up(intro, env)
                        else:
                            self.picture(intro, FULL_SCREEN, True, env)
                        start = time.monotonic()
                        sway.send_signal(how)
                        limit = 1.0 * self.slowness
                        check(intro.wait(limit) is not None, f"still running {limit:.1f} s after sway ended")
                        took = time.monotonic() - start
                        out, err = intro.printed()
                        lines = err.split(b"\n")
                        check(intro.process.returncode == 1, f"exit status {intro.process.returncode}: {err[:300]!r}")
                        check(out == b"" and len(lines) == 2 and lines[1] == b"" and lines[0].startswith(
                            b"intro: lost the display: ") and env["WAYLAND_DISPLAY"].encode() in lines[0],
                              f"printed {out[:200]!r} {err[:500]!r}, not one line naming {env['WAYLAND_DISPLAY']}")
                        found.append(f"{renderer}, {how.name}: {took:.2f} s")
                    finally:
                        stop(intro.process)
                finally:
                    stop(sway)
                    shutil.rmtree(runtime, ignore_errors=True)
        self.detail(f"{lines[0].decode(errors='replace')}; ended after " + ", ".join(found))

    def test_no_messages_from_libdecor(self):
        """Where SDL frames the window with libdecor (here forced: sway draws
        frames itself), libdecor without its plugins has two lines to say."""
        intro = self.start(args=["--window"], env=dict(self.env, SDL_VIDEO_WAYLAND_PREFER_LIBDECOR="1"))
        try:
            self.picture(intro, self.window_area(intro, 1), crisp=True)
            intro.process.send_signal(signal.SIGTERM)
            self.ends_cleanly(intro, "SIGTERM")
        finally:
            stop(intro.process)


def main():
    arguments = sys.argv[1:]
    if len(arguments) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    Wayland.intro_path = os.path.abspath(arguments[0])
    Wayland.slowness = float(arguments[1]) if len(arguments) > 1 else 1.0
    program = unittest.main(argv=[sys.argv[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
