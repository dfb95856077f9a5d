#!/usr/bin/env python3
"""Checks, in the real program, that full screen shows the game's whole picture.

For each screen size asked for, on a virtual X server of that size (Xvfb,
which keeps its screen in a file), without a window manager and with one
(openbox), the game starts full screen as the README's first command starts
it. Once its first menu stands:

- the picture's four corners stand where a 640 x 480 picture scaled to fill
  the screen with its 4:3 shape kept puts them, in the colours of the game's
  own screenshot of that menu, and any bars beside it are black;
- without a window manager, the window is then made smaller and moved (as a
  window manager or a person could), and the corners follow it;
- a click of the mouse where the screen shows the menu's Play icon plays it:
  the match comes.

The run passes when every case does; each fault is named. With --pictures
DIR the screen of each case is written there as a PNG.

    tools/full-screen.py --program build/release/kob99 --size 1024x768 --size 1920x1080
"""
import argparse
import importlib.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_road = importlib.util.spec_from_file_location("demo_road", os.path.join(HERE, "demo-road.py"))
road = importlib.util.module_from_spec(_road)
_road.loader.exec_module(road)

PICTURE_W, PICTURE_H = 640, 480
MENU = "controller_setup"
# The menu's Play icon, in the picture's points: a first click focuses it, a
# second plays it.
PLAY_ICON = (110, 450)
# A window the size no screen is, off the screen's corner: where the picture
# lies in it is not where it lies on the whole screen.
SMALLER = (900, 500, 50, 100)  # width, height, x, y
# How near a colour on the screen must come to the screenshot's (each of red,
# green and blue), and how dark a bar must be.
NEAR = 24
BLACK = 8
# Generous limits on what the program and the server say: a loaded machine
# is slow, never wrong.
LIMIT_S = 120
# How long a click on Play is given to bring the match before the next:
# its first click may only focus the menu.
CLICK_S = 3


class Fault(Exception):
    pass


def picture_rect(width, height):
    """Where the game puts its picture in a drawable area of this size: the
    largest 4:3 rectangle that fits, centred (host_picture_rect_in)."""
    ph = min(width * 3 // 4, height)
    ph -= ph % 3
    pw = ph * 4 // 3
    return (width - pw) // 2, (height - ph) // 2, pw, ph


def read_screen(path):
    """(width, height, rows of RGB bytes) of the X server's screen, from the
    XWD file Xvfb keeps it in."""
    with open(path, "rb") as f:
        data = f.read()
    (header_size, _, _, _, width, height, _, byte_order, _, _, _, bits, line,
     _, red, green, blue, _, _, colours) = struct.unpack(">20I", data[:80])
    if bits != 32:
        raise ValueError("the screen is not 32 bits a pixel")
    order = "<" if byte_order == 0 else ">"
    shifts = [(mask & -mask).bit_length() - 1 for mask in (red, green, blue)]
    pos = header_size + colours * 12
    rows = []
    for y in range(height):
        words = struct.unpack("%s%dI" % (order, width), data[pos + y * line:pos + y * line + width * 4])
        row = bytearray(width * 3)
        for x, w in enumerate(words):
            row[3 * x:3 * x + 3] = bytes((w >> s) & 255 for s in shifts)
        rows.append(bytes(row))
    return width, height, rows


def whole_png(path):
    """The picture in a PNG file once it is there and reads whole, else None."""
    try:
        return road.read_png(path)
    except Exception:
        return None


def pixel(picture, x, y):
    return tuple(picture[2][y][3 * x:3 * x + 3])


def corner_faults(screen, shot, rect):
    """What is wrong with the screen's picture in rect, against the game's own
    screenshot: its four corners, and black beside it."""
    rx, ry, rw, rh = rect
    faults = []
    for name, (px, py) in (("top left", (3, 3)), ("top right", (PICTURE_W - 4, 3)),
                           ("bottom left", (3, PICTURE_H - 4)), ("bottom right", (PICTURE_W - 4, PICTURE_H - 4))):
        sx = rx + (2 * px + 1) * rw // (2 * PICTURE_W)
        sy = ry + (2 * py + 1) * rh // (2 * PICTURE_H)
        want, got = pixel(shot, px, py), pixel(screen, sx, sy)
        if max(abs(a - b) for a, b in zip(want, got)) > NEAR:
            faults.append("the %s corner at (%d, %d) is %s, the picture's is %s" % (name, sx, sy, got, want))
    for name, (sx, sy) in (("left", (rx - 2, ry + rh // 2)), ("right", (rx + rw + 1, ry + rh // 2)),
                           ("above", (rx + rw // 2, ry - 2)), ("below", (rx + rw // 2, ry + rh + 1))):
        if 0 <= sx < screen[0] and 0 <= sy < screen[1] and max(pixel(screen, sx, sy)) > BLACK:
            faults.append("beside the picture (%s, at (%d, %d)) is %s, not black" % (name, sx, sy, pixel(screen, sx, sy)))
    return faults


class Case:
    """One run of the game on a virtual screen of its own."""

    def __init__(self, program, width, height, manager, work):
        self.program, self.width, self.height, self.manager, self.work = program, width, height, manager, work
        self.name = "%dx%d %s" % (width, height, "with a window manager" if manager else "without a window manager")
        self.processes, self.said = [], []

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        # Each asked to end, so the X server takes its lock and socket with it.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=LIMIT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def wait_for(self, test, what, limit=LIMIT_S):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            result = test()
            if result:
                return result
            if self.game and self.game.poll() is not None:
                raise Fault("the game ended (exit code %d) before %s" % (self.game.returncode, what))
            time.sleep(0.2)
        raise Fault("%s did not come within %d s" % (what, limit))

    def read_said(self):
        with open(os.path.join(self.work, "game.err"), "rb") as f:
            return f.read().decode(errors="replace")

    def screen_came(self, name):
        return ("screen: %s\n" % name) in self.read_said()

    def xdotool(self, *words):
        run = subprocess.run(["xdotool"] + list(words), env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, timeout=LIMIT_S)
        if run.returncode != 0:
            raise Fault("xdotool %s: %s" % (" ".join(words), run.stderr.strip()))
        return run.stdout.strip()

    def corners_at(self, rect, shot, what):
        """Waits until the screen shows the picture in rect; the screen."""
        last = []

        def shown():
            screen = read_screen(self.screen_file)
            last[:] = [screen, corner_faults(screen, shot, rect)]
            return not last[1]
        try:
            self.wait_for(shown, what, 30)
        except Fault:
            raise Fault("%s: %s" % (what, "; ".join(last[1]) if last else "no screen"))
        return last[0]

    def click(self, rect):
        rx, ry, rw, rh = rect
        x = rx + (2 * PLAY_ICON[0] + 1) * rw // (2 * PICTURE_W)
        y = ry + (2 * PLAY_ICON[1] + 1) * rh // (2 * PICTURE_H)
        self.xdotool("mousemove", str(x), str(y))

        # A click the menu did not take (the first may only focus it) is
        # made again until the match comes, as a person clicks again.
        def clicked_in():
            self.xdotool("click", "1")
            try:
                return self.wait_for(lambda: self.screen_came("match"), "the match", CLICK_S)
            except Fault:
                return False
        try:
            self.wait_for(clicked_in, "the match")
        except Fault:
            raise Fault("a click at (%d, %d), where the screen shows the Play icon, did not play it" % (x, y))

    def run(self, pictures):
        self.game = None
        number = 140
        while os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            number += 1
        self.env = dict(os.environ, DISPLAY=":%d" % number)
        for name in ("SDL_VIDEODRIVER", "KOB99_FAST_CLOCK", "KOB99_EVENT_SCRIPT"):
            self.env.pop(name, None)
        self.start(["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (self.width, self.height),
                    "-fbdir", self.work, "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.screen_file = os.path.join(self.work, "Xvfb_screen0")
        self.wait_for(lambda: os.path.exists("/tmp/.X11-unix/X%d" % number) and os.path.exists(self.screen_file),
                      "the virtual X server")
        if self.manager:
            ready = os.path.join(self.work, "manager-ready")
            self.start(["openbox", "--sm-disable", "--startup", "touch " + ready], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.wait_for(lambda: os.path.exists(ready), "the window manager")
        script = os.path.join(self.work, "script.txt")
        shot_file = os.path.join(self.work, "menu.png")
        with open(script, "w") as f:
            f.write("0 wait screen %s\n0 screenshot %s\n" % (MENU, shot_file))
        # The known start: the menus' idle animations draw alike at every run.
        env = dict(self.env, SDL_AUDIODRIVER="dummy", KOB99_DEBUG_OUTPUT="1", KOB99_EVENT_SCRIPT=script,
                   KOB99_RAND_SEED="1", KOB99_USER_DIR=os.path.join(self.work, "user"))
        with open(os.path.join(self.work, "game.err"), "wb") as err:
            self.game = self.start([self.program, "/nm"], cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                                   stderr=err)
        self.wait_for(lambda: self.screen_came(MENU), "the first menu")
        shot = self.wait_for(lambda: whole_png(shot_file), "the menu's screenshot, whole")
        whole = picture_rect(self.width, self.height)
        screen = self.corners_at(whole, shot, "the whole screen")
        if pictures:
            stem = "full-screen-%dx%d-%s" % (self.width, self.height, "wm" if self.manager else "no-wm")
            road.write_png(os.path.join(pictures, stem + ".png"), *screen)
        rect = whole
        if not self.manager:
            window = self.xdotool("search", "--name", "^KOB 99$").split()[0]
            w, h, x, y = SMALLER
            self.xdotool("windowsize", window, str(w), str(h))
            self.xdotool("windowmove", window, str(x), str(y))
            inner = picture_rect(w, h)
            rect = (x + inner[0], y + inner[1], inner[2], inner[3])
            screen = self.corners_at(rect, shot, "a window of %dx%d at (%d, %d)" % SMALLER)
            if pictures:
                road.write_png(os.path.join(pictures, stem + "-smaller.png"), *screen)
        self.click(rect)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the game")
    parser.add_argument("--size", action="append", help="a screen size, WIDTHxHEIGHT (again for more)")
    parser.add_argument("--manager", choices=("both", "none", "openbox"), default="both",
                        help="run without a window manager, with openbox, or both (the default)")
    parser.add_argument("--pictures", help="write each case's screen there as a PNG")
    args = parser.parse_args()
    sizes = [tuple(int(v) for v in s.lower().split("x")) for s in (args.size or ["1024x768", "1920x1080"])]
    managers = {"both": [False, True], "none": [False], "openbox": [True]}[args.manager]
    tools = ["Xvfb", "xdotool"] + (["openbox"] if True in managers else [])
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        sys.exit("full-screen: %s missing (tools/install-deps.sh installs them)" % ", ".join(missing))
    if args.pictures:
        os.makedirs(args.pictures, exist_ok=True)
    program = os.path.abspath(args.program)
    faults = []
    for width, height in sizes:
        for manager in managers:
            work = tempfile.mkdtemp(prefix="full-screen-")
            case = Case(program, width, height, manager, work)
            try:
                case.run(args.pictures)
                print("full-screen: %s: the whole picture, its corners in place, the mouse on it" % case.name)
            except (Fault, OSError, ValueError, subprocess.SubprocessError) as e:
                faults.append("%s: %s" % (case.name, e))
                print("full-screen: %s: %s" % (case.name, e), file=sys.stderr)
            finally:
                case.stop()
                shutil.rmtree(work, ignore_errors=True)
    if faults:
        sys.exit("full-screen: %d of %d cases failed" % (len(faults), len(sizes) * len(managers)))


if __name__ == "__main__":
    main()
