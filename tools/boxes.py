#!/usr/bin/env python3
"""Checks, in the real program, that its error boxes stand inside the screen
and end with the game.

Each case runs the game on a virtual X server of its own (Xvfb, which keeps
its screen in a file), without a window manager or with openbox, and waits
for a box the game shows:

- the start's box for no game data, KOB99_DATA_DIR naming an empty folder
  600 characters deep, or a folder named with 110 letters past ASCII (é),
  which its words show as they are;
- the box of an empty file the game cannot go on without (the language
  text), on a copy of the data set;
- the box refusing a damaged animation file (the running pick-up with its
  separate-ball flag set), on a copy of the data set in a folder 320
  characters deep, over the game's window, full screen and in a window (/ne).

Each box, and its OK button found on the screen by its colours, must lie
inside the screen; a click there ends the game with exit code 1, its box
gone, the whole message on the standard error. With the box up, one
SIGTERM (or SIGINT) ends the game with exit code 1, saying so once, and the
box's process and window are gone with it.

    tools/boxes.py --program build/release/kob99
    tools/boxes.py --program build/release/kob99 --size 640x480 --case deep --pictures /tmp/boxes
"""
import argparse
import ctypes
import importlib.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))


def tool(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


road = tool("demo_road", "demo-road.py")
full_screen = tool("full_screen", "full-screen.py")
lost_display = tool("lost_display", "lost-display.py")

# Generous limits: a loaded machine is slow, never wrong.
LIMIT_S = 300
# The colour SDL's box on X fills its buttons with.
BUTTON = (105, 102, 99)
ASKED = ("KOB 99 was asked to end: %s (signal %d). It ends as a close of its window does; "
         "the settings are not saved.\n")
LANGUAGE_FILE = os.path.join("front_en", "lang", "english.dat")


class Fault(Exception):
    pass


class Case:
    """A box on a screen: the data set it comes of (data), the words its
    message begins with on the standard error (head), the box's title, and
    what ends it: a click on its OK, or a signal."""

    def __init__(self, name, data, head, title, size, args=("/nm",), manager=False, ending="click"):
        self.name, self.data, self.head, self.title = name, data, head, title
        self.size, self.args, self.manager, self.ending = size, list(args), manager, ending


def deep_folder(base, length, leaf=""):
    """A folder under base whose path is at least length characters."""
    path = base
    while len(path) + len(leaf) + 1 < length:
        path = os.path.join(path, "a-folder-deep-down")
    return os.path.join(path, leaf) if leaf else path


def data_sets(program, sets, wanted):
    """The data sets the cases come of, made under sets: by name, the
    folder KOB99_DATA_DIR names and what its box's message holds."""
    made = {}
    if "deep" in wanted:
        deep = deep_folder(sets, 600)
        os.makedirs(deep)
        made["deep"] = (deep, deep[-60:])
    if "letters" in wanted:
        letters = os.path.join(sets, "\u00e9" * 110)
        os.makedirs(letters)
        made["letters"] = (letters, "\u00e9" * 110)
    data = os.environ.get("KOB99_DATA_DIR") or os.path.join(os.path.dirname(program), "data")
    if "empty" in wanted:
        empty = os.path.join(sets, "empty")
        copy_data_set(data, empty)
        target = os.path.join(empty, LANGUAGE_FILE)
        os.unlink(target)
        open(target, "wb").close()
        made["empty"] = (empty, "the file is empty")
    if "damaged" in wanted:
        damaged = deep_folder(sets, 320, "damaged")
        lost_display.damaged_data_set(data, damaged)
        made["damaged"] = (damaged, damaged[-60:])
    return made


def copy_data_set(data, copy):
    """The data set made again in copy, each file a symbolic link to the
    game's own."""
    for folder, _, files in os.walk(data):
        into = os.path.join(copy, os.path.relpath(folder, data))
        os.makedirs(into, exist_ok=True)
        for name in files:
            os.symlink(os.path.abspath(os.path.join(folder, name)), os.path.join(into, name))


def start_server(work, width, height):
    """A virtual X server of that size on a display number nobody holds,
    its screen kept in work: (process, ":N"). It never resets, as a
    desktop's server, which always has clients, never does: one whose last
    client leaves resets, and drops the connections made meanwhile, and
    here the clients come and go (this tool's looks at the screen, the
    game's box processes, each connecting after the one before it left)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
                               "-fbdir", work, "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    end = time.monotonic() + LIMIT_S
    while not number.endswith(b"\n") and time.monotonic() < end:
        if select.select([read_end], [], [], 0.5)[0]:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.endswith(b"\n"):
        lost_display.stop(server)
        raise Fault("the virtual X server did not start")
    return server, ":" + number.decode().strip()


def wait_for(test, what, game=None, limit=LIMIT_S):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        result = test()
        if result:
            return result
        if game is not None and game.poll() is not None:
            raise Fault("the game ended (exit code %d) before %s" % (game.returncode, what))
        time.sleep(0.1)
    raise Fault("%s did not come within %d s" % (what, limit))


def box_geometry(display, title):
    """(x, y, width, height) on the screen of the window of that title, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    found = re.search(r'^\s*0x[0-9a-f]+ "%s":.*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$'
                      % re.escape(title), tree.stdout.decode(errors="replace"), re.MULTILINE)
    if tree.returncode != 0 or not found:
        return None
    w, h, x, y = (int(v) for v in found.groups())
    return x, y, w, h


def button_on_screen(screen, box):
    """The box's default button as the screen shows it, (x, y, width,
    height), or None: the bounds of its fill colour within the box."""
    width, height, rows = screen
    bx, by, bw, bh = box
    xs, ys = [], []
    colour = bytes(BUTTON)
    for y in range(max(by, 0), min(by + bh, height)):
        row = rows[y]
        for x in range(max(bx, 0), min(bx + bw, width)):
            if row[3 * x:3 * x + 3] == colour:
                xs.append(x)
                ys.append(y)
    if len(xs) < 100:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def box_children(pid):
    """The processes the game has made (its box's)."""
    children = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                children += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return children


def process_ends(pid, limit=LIMIT_S):
    """Whether the process ends within the limit: one the game made and
    waited for is gone; one it left behind comes to this tool (a subreaper),
    which waits for it."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return True
        except ChildProcessError:
            if not os.path.exists("/proc/%d" % pid):
                return True
        time.sleep(0.1)
    return False


def run_case(program, case, work, sets, pictures):
    """What went wrong (None when nothing did), and what was seen."""
    width, height = case.size
    server, display = start_server(work, width, height)
    processes = [server]
    game = None
    try:
        env = dict(os.environ, DISPLAY=display)
        for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "KOB99_EVENT_SCRIPT"):
            env.pop(name, None)
        if case.manager:
            ready = os.path.join(work, "manager-ready")
            processes.append(subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + ready], env=env,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_for(lambda: os.path.exists(ready), "the window manager")
        data, holds = sets[case.data]
        env = dict(env, SDL_AUDIODRIVER="dummy", KOB99_DATA_DIR=data, KOB99_USER_DIR=os.path.join(work, "user"),
                   KOB99_RAND_SEED="1")
        err = os.path.join(work, "game.err")
        with open(err, "wb") as out:
            game = subprocess.Popen([program] + case.args, cwd=work, env=env, stdout=out, stderr=subprocess.STDOUT)
        screen_file = os.path.join(work, "Xvfb_screen0")
        box = wait_for(lambda: box_geometry(display, case.title), "the box %r" % case.title, game)
        shown = []

        def drawn():
            now = box_geometry(display, case.title)
            if not now:
                return False
            shown[:] = [now, full_screen.read_screen(screen_file)]
            return button_on_screen(shown[1], now)
        button = wait_for(drawn, "the box's OK button drawn", game)
        box, screen = shown
        if pictures:
            stem = re.sub(r"[^a-z0-9]+", "-", case.name.lower()).strip("-")
            road.write_png(os.path.join(pictures, stem + ".png"), *screen)
        faults = []
        x, y, w, h = box
        if x < 0 or y < 0 or x + w > width or y + h > height:
            faults.append("the box (%dx%d at %d, %d) is not inside the screen" % (w, h, x, y))
        bx, by, bw, bh = button
        if bx < 0 or by < 0 or bx + bw > width or by + bh > height:
            faults.append("its OK button is not inside the screen")
        boxes = box_children(game.pid)
        if case.ending == "click":
            click = [str(bx + bw // 2), str(by + bh // 2)]
            subprocess.run(["xdotool", "mousemove"] + click + ["click", "1"], env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=LIMIT_S)
        else:
            game.send_signal(case.ending)
        try:
            code = game.wait(timeout=LIMIT_S)
        except subprocess.TimeoutExpired:
            raise Fault("the game did not end within %d s (%s)" % (LIMIT_S, "; ".join(faults)))
        said = lost_display.read(err) or ""
        if code != 1:
            faults.append("the game ended with %s, not exit code 1" % (
                "exit code %d" % code if code >= 0 else signal.Signals(-code).name))
        if not said.startswith(case.head):
            faults.append("its words did not begin %r" % case.head)
        if holds not in said:
            faults.append("its words on the standard error did not hold the whole of %r" % holds)
        if case.ending != "click":
            asked = ASKED % (signal.strsignal(case.ending), case.ending)
            if said.count(asked) != 1 or said.count("KOB 99 was asked") != 1:
                faults.append("the signal was not said once")
        if len(boxes) != 1:
            faults.append("the game had %d processes of its own with its box up, not the box's one" % len(boxes))
        for box_process in boxes:
            if not process_ends(box_process):
                faults.append("the box's process %d was still running" % box_process)
                os.kill(box_process, signal.SIGKILL)
        if box_geometry(display, case.title):
            faults.append("the box still stands on the screen")
        seen = "the box %dx%d at (%d, %d), its OK at (%d, %d)" % (w, h, x, y, bx, by)
        if faults:
            return "%s: %s (all it said: %s)" % (seen, "; ".join(faults), said.strip().replace("\n", " | ")[-800:])
        return None
    finally:
        if game is not None and game.poll() is None:
            game.kill()
            game.wait()
        for process in reversed(processes):
            lost_display.stop(process)


def cases_for(sizes, managers):
    cases = []
    for width, height in sizes:
        for manager in managers:
            where = "%dx%d%s" % (width, height, ", openbox" if manager else "")
            size = (width, height)
            no_data = "[KOB 99] No game data was found in "
            cases += [
                Case("no game data, a folder 600 characters deep, %s" % where, "deep", no_data, "KOB 99",
                     size, manager=manager),
                Case("no game data, a folder of 110 letters, %s" % where, "letters", no_data, "KOB 99", size,
                     manager=manager),
                Case("an empty language file, %s" % where, "empty",
                     "[Error] zero byte memory allocation attempted\n", "Error", size, manager=manager),
                Case("a refused animation file, full screen, %s" % where, "damaged", "[Error] invalid anim file\n",
                     "Error", size, manager=manager),
                Case("a refused animation file, in a window, %s" % where, "damaged", "[Error] invalid anim file\n",
                     "Error", size, args=("/nm", "/ne"), manager=manager),
            ]
    # The signals, each once.
    size = sizes[0]
    cases += [
        Case("a SIGTERM with the start's box up", "deep", "[KOB 99] No game data was found in ", "KOB 99",
             size, ending=signal.SIGTERM),
        Case("a SIGINT with the start's box up", "deep", "[KOB 99] No game data was found in ", "KOB 99",
             size, ending=signal.SIGINT),
        Case("a SIGTERM with the refused animation file's box up over the game's window", "damaged",
             "[Error] invalid anim file\n", "Error", size, args=("/nm", "/ne"), ending=signal.SIGTERM),
    ]
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the game")
    parser.add_argument("--size", action="append", help="a screen size, WIDTHxHEIGHT (again for more; "
                        "640x480, 1024x768 and 1920x1080 when none is given)")
    parser.add_argument("--manager", choices=("both", "none", "openbox"), default="both",
                        help="run without a window manager, with openbox, or both (the default)")
    parser.add_argument("--case", action="append", help="only the cases whose names hold this (again for more)")
    parser.add_argument("--jobs", type=int, default=3, help="cases run at once")
    parser.add_argument("--pictures", help="write each box's screen there as a PNG")
    args = parser.parse_args()
    sizes = [tuple(int(v) for v in s.lower().split("x")) for s in (args.size or ["640x480", "1024x768",
                                                                                   "1920x1080"])]
    managers = {"both": [False, True], "none": [False], "openbox": [True]}[args.manager]
    needed = ["Xvfb", "xwininfo", "xdotool"] + (["openbox"] if True in managers else [])
    missing = [t for t in needed if not shutil.which(t)]
    if missing:
        sys.exit("boxes: %s missing (tools/install-deps.sh installs them)" % ", ".join(missing))
    cases = [c for c in cases_for(sizes, managers) if not args.case or any(w in c.name for w in args.case)]
    if not cases:
        sys.exit("boxes: no case is named so")
    if args.pictures:
        os.makedirs(args.pictures, exist_ok=True)
    program = os.path.abspath(args.program)
    # A box's process the game leaves behind comes to this tool, which
    # waits for it (PR_SET_CHILD_SUBREAPER).
    ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)

    sets_dir = tempfile.mkdtemp(prefix="boxes-data-")
    try:
        sets = data_sets(program, sets_dir, {c.data for c in cases})
    except (OSError, lost_display.Fault) as e:
        shutil.rmtree(sets_dir, ignore_errors=True)
        sys.exit("boxes: the data sets: %s" % e)

    def one(case):
        work = tempfile.mkdtemp(prefix="boxes-")
        started = time.monotonic()
        try:
            fault = run_case(program, case, work, sets, args.pictures)
        except (Fault, OSError, ValueError, subprocess.SubprocessError) as e:
            fault = str(e)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        ended = "its OK clicked" if case.ending == "click" else "the signal"
        if fault:
            sys.stderr.write("boxes: %s: %s\n" % (case.name, fault))
        else:
            sys.stdout.write("boxes: %s: inside the screen, its OK on it; %s ended the game and its box (%.0f s)\n"
                             % (case.name, ended, time.monotonic() - started))
        sys.stdout.flush()
        return fault

    try:
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            faults = [f for f in pool.map(one, cases) if f]
    finally:
        shutil.rmtree(sets_dir, ignore_errors=True)
    if faults:
        sys.exit("boxes: %d of %d cases failed" % (len(faults), len(cases)))


if __name__ == "__main__":
    main()
