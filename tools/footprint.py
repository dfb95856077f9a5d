#!/usr/bin/env python3
"""Measures what the game costs the machine while it waits, and prints it:

- start-up: from launch (with /nm) to the first picture shown, read from the
  time the game reports with KOB99_DEBUG_OUTPUT set, and the processor time
  of all the game's threads at that moment (steadier than the wall time on
  a loaded machine);
- the first menu left alone: CPU time over wall time (100% is one core),
  resident memory, and how much of the program's own code is resident
  (the code the start and the menus run gathered at its head keeps it
  small: cmake/first-code.ld), and of it how much lies outside that list's
  block: code the start runs that the list does not gather. When that
  passes STALE_LIST_MB the tool says the list wants making again;
- a match, from 18 to 28 s after it comes up: the captains meeting for the
  toss, seen close, after the teams' line-up; not open play. Its resident
  memory at most, the frames it shows a second and the median of each
  frame's own work (all but the pacer's sleep) and of the drawing thread's
  processor time in it, as the game reports them each second with
  KOB99_DEBUG_OUTPUT set, in its 640 x 480 window; and the pause menu left
  alone (CPU and memory) from 3.5 to 10.5 s after it comes up (--frames:
  the match's frames alone, some 40 s a run);
- a bare SDL2 + OpenGL 3.3 window (tools/barewindow) on the same display:
  its resident memory is the baseline the game's are given against; and the
  same window drawing one textured triangle (barewindow --draw), the least
  any window that draws holds where the driver compiles its shaders on the
  processor (Mesa's llvmpipe loads and runs its compiler only then); its
  launch to its first picture is the least the game's start-up can be on
  the same display.

Each stretch is taken on the screen the game names (KOB99_DEBUG_OUTPUT says
each as it comes up): Return is pressed once the first menu is up, Escape
once the match has stood its stretch, and each figure is taken only while
the screen it is of is the last one named. A press the game did not take
(no match within two minutes of Return, no pause menu within one of
Escape), or another screen coming up in a stretch, ends the tool with the
fault and no figures.

Each figure is the median of --runs runs (the machine is shared: take the
figures of two builds in turns, not one after the other). The game runs on
the real clock in a window (/ne); with --xvfb it gets a virtual X server of
its own, else it uses $DISPLAY (or SDL_VIDEODRIVER, e.g. offscreen).

    tools/footprint.py --program build/release/kob99 --xvfb --runs 5
    tools/footprint.py --program build/release/kob99 --xvfb --frames --runs 3
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

FIRST_PICTURE = "first picture shown at "
SCREEN = "screen: "
FRAMES = "frames a second: "  # "frames a second: 59.9, frame work median 3.21 ms, processor 2.50 ms"
CONTROLLERS = "controller_setup"  # the first menu, by its picture
MATCH = "match"
PAUSE_MENU = "demosplash"
SETTLE_S = 3.0          # after the first picture (the first menu up), before the menu is measured
MENU_S = 10.0           # the menu's measured stretch
RETURN_AFTER_MS, RETURN_HELD_MS = 500, 400  # Return on the first menu: both teams to the computer
MATCH_STRETCH_S = (18.0, 28.0)  # the match measured, after it comes up: its line-up and toss
PAUSE_STRETCH_S = (3.5, 10.5)   # the pause menu measured, after it comes up
# How long a screen the tool asks for may take to come: the match's loading
# on a loaded machine, a camera cut or a fade before the pause menu.
SCREEN_LIMIT_S, PAUSE_LIMIT_S = 120, 60
SAMPLE_S = 0.25
# The start's code outside its list that says the list misses what the
# start runs: a list made from the build leaves up to 60 KB there, the
# kernel's window around the list's last pages.
STALE_LIST_MB = 0.2


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def code_sections(program):
    """The file offsets (start, end) of the program's .text.first (the code
    the start's list, cmake/first-code.ld, gathers at the head) and .text
    (the rest of its code); None for a build with no such list."""
    out = subprocess.run(["readelf", "-SW", program], capture_output=True, text=True).stdout
    found = {}
    for name, offset, size in re.findall(r"\]\s+(\.text(?:\.first)?)\s+\S+\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+)",
                                         out):
        found[name] = (int(offset, 16), int(offset, 16) + int(size, 16))
    return found if ".text.first" in found and ".text" in found else None


def code_resident_mb(pid, program, sections):
    """(resident MB, size MB, MB of it outside the start's list or None) of
    the program's own code: its executable mappings of its file. Outside the
    list are the resident pages of .text that hold none of .text.first: the
    kernel maps some 64 KB around each page that runs, so code the start
    runs that the list does not gather keeps pages of the rest resident."""
    path = os.path.realpath(program)
    resident = size = 0
    ours = False
    mappings = []
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split(None, 5)
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                ours = "x" in fields[1] and len(fields) == 6 and fields[5].rstrip("\n") == path
                if ours:
                    start, end = (int(a, 16) for a in fields[0].split("-"))
                    mappings.append((start, end, int(fields[2], 16)))
            elif ours and fields[0] == "Rss:":
                resident += int(fields[1])
            elif ours and fields[0] == "Size:":
                size += int(fields[1])
    outside = None
    if sections:
        page = os.sysconf("SC_PAGE_SIZE")
        (first_start, first_end), (rest_start, rest_end) = sections[".text.first"], sections[".text"]
        outside = 0
        # A page's entry: bit 63 set when it is resident in the process.
        with open("/proc/%d/pagemap" % pid, "rb") as f:
            for start, end, offset in mappings:
                f.seek(start // page * 8)
                entries = f.read((end - start) // page * 8)
                for n in range(len(entries) // 8):
                    at = offset + n * page
                    if at < rest_end and at + page > rest_start and not (at < first_end and at + page > first_start):
                        outside += entries[8 * n + 7] >> 7
        outside = outside * page / 1048576.0
    return resident / 1024.0, size / 1024.0, outside


def thread_cpu_seconds(pid):
    """Processor time of all the process's threads so far, by the scheduler's own count."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def sample(pid):
    """(monotonic time, CPU seconds, resident MB) of a live process."""
    return time.monotonic(), cpu_seconds(pid), resident_mb(pid)


def cpu_share(samples, start, end):
    """CPU time over wall time between two moments, from the samples nearest inside."""
    inside = [s for s in samples if start <= s[0] <= end]
    if len(inside) < 2 or inside[-1][0] <= inside[0][0]:
        return None
    return (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0]) * 100.0


class Display:
    """A virtual X server of our own, or the environment's display."""

    def __init__(self, xvfb):
        self.server = None
        self.env = dict(os.environ)
        if not xvfb:
            return
        if not shutil.which("Xvfb"):
            sys.exit("footprint: Xvfb is missing (tools/install-deps.sh installs it)")
        for number in range(140, 240):
            if not os.path.exists("/tmp/.X%d-lock" % number):
                break
        self.server = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env["DISPLAY"] = ":%d" % number
        self.env["SDL_VIDEODRIVER"] = "x11"
        # A loaded machine may take seconds to bring the server up; a game
        # started before it answers can wait for it for ever.
        for _ in range(300):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.1)
        else:
            self.close()
            sys.exit("footprint: the virtual X server :%d did not come up" % number)

    def close(self):
        if self.server:
            self.server.terminate()
            self.server.wait()


class Fault(Exception):
    """A run that did not show what it was to measure: no figure comes of it."""


class Game:
    """The game in its window, with KOB99_DEBUG_OUTPUT set: what it says on
    its standard error is read as it comes, the moment of its first picture
    (on the monotonic clock, as it reports it) and the processor time of its
    threads then, each screen it names with the moment it came, and each
    second's frame figures."""

    def __init__(self, program, display, work, script=None):
        env = dict(display.env)
        # The known start: each run draws, and so measures, the same match.
        env.update(SDL_AUDIODRIVER="dummy", KOB99_DEBUG_OUTPUT="1", KOB99_RAND_SEED="1",
                   KOB99_USER_DIR=os.path.join(work, "user"))
        env.pop("KOB99_FAST_CLOCK", None)
        env.pop("KOB99_EVENT_SCRIPT", None)
        if script:
            env["KOB99_EVENT_SCRIPT"] = script
        self.heard = threading.Condition()
        self.first = self.first_cpu = None
        self.screens = []  # (monotonic time, name)
        self.frames = []   # (monotonic time, frames a second, work ms, processor ms)
        self.ended = False
        self.launched = time.monotonic()
        self.process = subprocess.Popen([program, "/nm", "/ne"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stderr:
            now = time.monotonic()
            with self.heard:
                if line.startswith(FIRST_PICTURE):
                    self.first = float(line[len(FIRST_PICTURE):].split()[0])
                    try:
                        self.first_cpu = thread_cpu_seconds(self.process.pid)
                    except OSError:  # it has ended already
                        pass
                elif line.startswith(SCREEN):
                    self.screens.append((now, line[len(SCREEN):].rstrip("\n")))
                elif line.startswith(FRAMES):
                    try:
                        rate, rest = line[len(FRAMES):].split(", frame work median ")
                        work, cpu = rest.split(" ms, processor ")
                        self.frames.append((now, float(rate), float(work), float(cpu.split()[0])))
                    except ValueError:
                        pass
                self.heard.notify_all()
        with self.heard:
            self.ended = True
            self.heard.notify_all()

    def wait_for(self, found, limit_s, fault):
        """found()'s first value that is not None, read as the game speaks,
        within limit_s seconds; else the Fault, saying what the game showed."""
        deadline = time.monotonic() + limit_s
        with self.heard:
            while True:
                value = found()
                if value is not None:
                    return value
                left = deadline - time.monotonic()
                if self.ended or left <= 0:
                    shown = ", ".join(name for _, name in self.screens) or "no screen"
                    raise Fault("%s (the game showed %s; %s)" % (
                        fault, shown, "it ended" if self.ended else "waited %d s" % limit_s))
                self.heard.wait(left)

    def first_picture(self):
        return self.wait_for(lambda: self.first, SCREEN_LIMIT_S, "the game showed no picture")

    def screen(self, name, since, limit_s, fault):
        """The moment the screen name came up, the first to come after the
        since'th screen the game named."""
        return self.wait_for(lambda: next((t for t, n in self.screens[since:] if n == name), None), limit_s, fault)

    def still_on(self, name, what):
        """A Fault unless the last screen the game named is still name."""
        with self.heard:
            if self.ended or not self.screens or self.screens[-1][1] != name:
                raise Fault("%s: the game left %s for %s" % (
                    what, name, "its end" if self.ended else self.screens[-1][1] if self.screens else "nothing"))

    def until(self, moment):
        """Waits to the moment (monotonic), or a Fault when the game ends first."""
        with self.heard:
            while not self.ended and time.monotonic() < moment:
                self.heard.wait(moment - time.monotonic())
            if self.ended:
                raise Fault("the game ended with exit code %s" % self.process.wait())

    def samples(self, start, end):
        """Samples of the game from start to end (monotonic), every SAMPLE_S."""
        self.until(start)
        taken = [sample(self.process.pid)]
        while taken[-1][0] < end:
            self.until(min(end, taken[-1][0] + SAMPLE_S))
            taken.append(sample(self.process.pid))
        return taken

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.reader.join()


def measure_menu(program, display, work):
    """(start-up seconds, processor seconds at the first picture, menu CPU %, menu MB, (code resident MB, code MB,
    of it outside the start's code MB)) of one run."""
    game = Game(program, display, work)
    try:
        first = game.first_picture()
        shown = game.screen(CONTROLLERS, 0, SCREEN_LIMIT_S, "the first menu (%s) never came" % CONTROLLERS)
        game.until(max(first + SETTLE_S, shown))
        before = sample(game.process.pid)
        game.until(before[0] + MENU_S)
        after = sample(game.process.pid)
        code = code_resident_mb(game.process.pid, program, code_sections(program))
        game.still_on(CONTROLLERS, "the first menu's stretch")
        return first - game.launched, game.first_cpu, cpu_share([before, after], before[0], after[0]), after[2], code
    finally:
        game.stop()


def match_script(path, pause):
    """Return on the first menu once it is up (held as a person holds it:
    a quick tap can go unheard on that screen), and, with pause, Escape
    once the match has stood its measured stretch (the match keeps the tap
    through a camera cut or a fade until it can open the pause menu)."""
    with open(path, "w") as f:
        f.write("0 wait screen %s\n" % CONTROLLERS)
        f.write("%d keydown Return\n%d keyup Return\n" % (RETURN_AFTER_MS, RETURN_AFTER_MS + RETURN_HELD_MS))
        f.write("%d wait screen %s\n" % (RETURN_AFTER_MS + RETURN_HELD_MS, MATCH))
        if pause:
            f.write("%d key Escape\n" % (RETURN_AFTER_MS + RETURN_HELD_MS + MATCH_STRETCH_S[1] * 1000))
    return path


def measure_match(program, display, work, frames_only=False):
    """(match MB while playing, frames a second, (frame work ms, processor ms), pause CPU %, pause MB) of one
    run: each taken on the screen it names, or a Fault."""
    game = Game(program, display, work, match_script(os.path.join(work, "keys.txt"), not frames_only))
    try:
        game.first_picture()
        game.screen(CONTROLLERS, 0, SCREEN_LIMIT_S, "the first menu (%s) never came" % CONTROLLERS)
        menu = len(game.screens)
        began = game.screen(MATCH, menu, SCREEN_LIMIT_S, "the first menu did not take Return: no match came")
        match = len(game.screens)
        playing = game.samples(began + MATCH_STRETCH_S[0], began + MATCH_STRETCH_S[1])
        game.still_on(MATCH, "the match's stretch")
        seconds = [f for f in game.frames if began + MATCH_STRETCH_S[0] <= f[0] <= began + MATCH_STRETCH_S[1]]
        if not seconds:
            raise Fault("the game said no frame figures in the match's stretch")
        rate = statistics.median(f[1] for f in seconds)
        frame_work = (statistics.median(f[2] for f in seconds), statistics.median(f[3] for f in seconds))
        match_mb = max(s[2] for s in playing)
        if frames_only:
            return match_mb, rate, frame_work, None, None
        paused = game.screen(PAUSE_MENU, match, PAUSE_LIMIT_S, "the match did not take Escape: no pause menu came")
        stood = game.samples(paused + PAUSE_STRETCH_S[0], paused + PAUSE_STRETCH_S[1])
        game.still_on(PAUSE_MENU, "the pause menu's stretch")
        return match_mb, rate, frame_work, cpu_share(stood, stood[0][0], stood[-1][0]), max(s[2] for s in stood)
    finally:
        game.stop()


def measure_bare(bare, display, draw=False):
    """(resident MB, launch to its first picture in seconds or None) of the bare window."""
    env = dict(display.env, KOB99_DEBUG_OUTPUT="1")
    launched = time.monotonic()
    window = subprocess.Popen([bare] + (["--draw"] if draw else []) + ["6"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    try:
        first = None
        for line in window.stderr:
            if line.startswith(FIRST_PICTURE):
                first = float(line[len(FIRST_PICTURE):].split()[0]) - launched
                break
        time.sleep(max(0.0, launched + 3.0 - time.monotonic()))
        if window.poll() is not None:
            raise RuntimeError("the bare window ended with exit code %d" % window.returncode)
        return resident_mb(window.pid), first
    finally:
        window.kill()
        window.wait()


def median(values, form):
    values = [v for v in values if v is not None]
    if not values:
        return "not reached"
    text = form % statistics.median(values)
    if len(values) > 1:
        text += " (" + form % min(values) + " to " + form % max(values) + ", %d runs)" % len(values)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(TOP, "build", "release", "kob99"))
    parser.add_argument("--bare", default=os.path.join(TOP, "build", "release", "tools", "barewindow", "barewindow"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--xvfb", action="store_true", help="run under a virtual X server of its own")
    parser.add_argument("--no-match", action="store_true", help="skip the match and its pause menu (2 minutes a run)")
    parser.add_argument("--frames", action="store_true",
                        help="only the match's frames a second and frame work (some 40 s a run)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    data = os.environ.get("KOB99_DATA_DIR") or os.path.join(os.path.dirname(program), "data")
    if not os.path.isdir(data):
        sys.exit("footprint: no data beside %s and no KOB99_DATA_DIR" % program)

    display = Display(args.xvfb)
    figures = {k: [] for k in ("bare", "drawing", "drawing_startup", "startup", "startup_cpu", "menu_cpu", "menu_mb",
                               "menu_code", "match_mb", "match_fps", "match_work", "pause_cpu", "pause_mb")}

    def keep(keys, values):
        for key, value in zip(keys, values):
            figures[key].append(value)

    match_keys = ("match_mb", "match_fps", "match_work", "pause_cpu", "pause_mb")
    try:
        for run in range(args.runs):
            with tempfile.TemporaryDirectory(prefix="footprint-") as work:
                if args.frames:
                    keep(match_keys[1:3], measure_match(program, display, work, frames_only=True)[1:3])
                else:
                    keep(("bare",), measure_bare(os.path.abspath(args.bare), display)[:1])
                    keep(("drawing", "drawing_startup"), measure_bare(os.path.abspath(args.bare), display, draw=True))
                    keep(("startup", "startup_cpu", "menu_cpu", "menu_mb", "menu_code"),
                         measure_menu(program, display, work))
            if not args.frames and not args.no_match:
                with tempfile.TemporaryDirectory(prefix="footprint-") as work:
                    keep(match_keys, measure_match(program, display, work))
            print("footprint: run %d of %d done" % (run + 1, args.runs), file=sys.stderr)
    except Fault as fault:
        # A figure of another screen than the one named is no figure.
        sys.exit("footprint: run %d of %d: %s; no figures" % (run + 1, args.runs, fault))
    finally:
        display.close()

    def frames():
        print("line-up and toss, frames a second: " + median(figures["match_fps"], "%.1f"))
        work = [w[0] if w else None for w in figures["match_work"]]
        cpu = [w[1] if w else None for w in figures["match_work"]]
        print("line-up and toss, frame work:      " + median(work, "%.2f ms") + " median")
        print("  of it the drawing thread's processor time: " + median(cpu, "%.2f ms") + " median")

    if args.frames:
        frames()
        return 0
    bare = statistics.median(figures["bare"])
    drawing = statistics.median(figures["drawing"])
    above = lambda key, base=bare: [v - base if v is not None else None for v in figures[key]]
    print("launch to the first picture (/nm):  " + median(figures["startup"], "%.3f s"))
    print("the same for the bare window drawing: " + median(figures["drawing_startup"], "%.3f s"))
    print("processor time of all its threads by then: " + median(figures["startup_cpu"], "%.3f s"))
    print("first menu left alone, CPU:         " + median(figures["menu_cpu"], "%.1f%%") + " of one core")
    print("bare SDL2 + OpenGL 3.3 window:      " + median(figures["bare"], "%.1f MB") + " resident")
    print("the same drawing one triangle:      " + median(figures["drawing"], "%.1f MB") + " resident")

    def memory(what, key):
        print("%-36s" % (what + ", resident:") + median(figures[key], "%.1f MB") + ", " +
              median(above(key), "%+.1f MB") + " above the bare window, " +
              median(above(key, drawing), "%+.1f MB") + " above the drawing one")

    memory("first menu", "menu_mb")
    print("its own code resident there:        " + median([c[0] for c in figures["menu_code"]], "%.2f MB") +
          " of its %.2f MB" % statistics.median(c[1] for c in figures["menu_code"]))
    outside = [c[2] for c in figures["menu_code"] if c[2] is not None]
    if outside:
        print("  of it outside the start's code list: " + median(outside, "%.2f MB"))
        if statistics.median(outside) > STALE_LIST_MB:
            print("footprint: the start runs code that its list (cmake/first-code.ld) does not gather, and keeps "
                  "%.2f MB of the program resident for it: make the list again from this build, "
                  "tools/first-code.py --program %s (some ten minutes, with valgrind and Xvfb)"
                  % (statistics.median(outside), program), file=sys.stderr)
    if not args.no_match:
        memory("line-up and toss", "match_mb")
        frames()
        print("pause menu left alone, CPU:         " + median(figures["pause_cpu"], "%.1f%%") + " of one core")
        memory("pause menu", "pause_mb")
    return 0


if __name__ == "__main__":
    sys.exit(main())
