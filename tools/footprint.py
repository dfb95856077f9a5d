#!/usr/bin/env python3
"""Measures what the game costs the machine while it waits, and prints it:

- start-up: from launch (with /nm) to the first picture shown, read from the
  time the game reports with KOB99_DEBUG_OUTPUT set, and the processor time
  of all the game's threads at that moment (steadier than the wall time on
  a loaded machine);
- the first menu left alone: CPU time over wall time (100% is one core),
  resident memory, and how much of the program's own code is resident
  (the code the start and the menus run gathered at its head keeps it
  small: cmake/first-code.ld);
- a match, from 20 to 30 s after the first picture: the teams lining up
  and, from about 25 s in (later on a loaded machine), the captains meeting
  for the toss, seen close; not open play. Its resident memory at most,
  the frames it shows a second and the median of each frame's own work
  (all but the pacer's sleep) and of the drawing thread's processor time in
  it, as the game reports them each second with KOB99_DEBUG_OUTPUT set, in
  its 640 x 480 window; and the pause menu left alone (CPU and memory),
  reached by a script of timed keys (--frames: the match's frames alone,
  30 s a run);
- a bare SDL2 + OpenGL 3.3 window (tools/barewindow) on the same display:
  its resident memory is the baseline the game's are given against; and the
  same window drawing one textured triangle (barewindow --draw), the least
  any window that draws holds where the driver compiles its shaders on the
  processor (Mesa's llvmpipe loads and runs its compiler only then); its
  launch to its first picture is the least the game's start-up can be on
  the same display.

A build that does not report its first picture (one older than the tool)
is timed with --by-screenshot instead: its event script asks for a
screenshot at once, and the first picture is taken to be shown when that
file appears (later by the next frame and the PNG's writing, some 20-40 ms).

Each figure is the median of --runs runs (the machine is shared: take the
figures of two builds in turns, not one after the other). The game runs on
the real clock in a window (/ne); with --xvfb it gets a virtual X server of
its own, else it uses $DISPLAY (or SDL_VIDEODRIVER, e.g. offscreen).

    tools/footprint.py --program build/release/kob99 --xvfb --runs 5
    tools/footprint.py --program build/release/kob99 --xvfb --frames --runs 3
"""
import argparse
import importlib.util
import os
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
FRAMES = "frames a second: "  # "frames a second: 59.9, frame work median 3.21 ms, processor 2.50 ms"
SETTLE_S = 3.0          # after the first picture, before the menu is measured
MENU_S = 10.0           # the menu's measured stretch
MATCH_START_MS = 1000   # Return on the controller screen: both teams to the computer
# Escape, tried until the pause menu opens (the match takes it only between
# camera cuts and fades); every try is checked by two screenshots, and the
# stretch between them is measured when both show the pause menu.
PAUSE_FIRST_MS, PAUSE_EVERY_MS, PAUSE_TRIES = 30000, 12000, 8
PAUSE_SHOT_A_MS, PAUSE_SHOT_B_MS = 3000, 11000
PAUSE_MEASURE_MS = (3500, 10500)
PLAY_FROM_MS = 20000    # the match (its line-up and toss) measured from here to the first try
PAUSE_PICTURE = "front_en/front_end_gfx/menu_screens/hw/demosplash.tga"
SAMPLE_S = 0.25


def road_pictures():
    """The picture readers of tools/demo-road.py."""
    spec = importlib.util.spec_from_file_location("demo_road", os.path.join(HERE, "demo-road.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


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


def code_resident_mb(pid, program):
    """(resident MB, size MB) of the program's own code: its executable mappings of its file."""
    path = os.path.realpath(program)
    resident = size = 0
    ours = False
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            fields = line.split(None, 5)
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                ours = "x" in fields[1] and len(fields) == 6 and fields[5].rstrip("\n") == path
            elif ours and fields[0] == "Rss:":
                resident += int(fields[1])
            elif ours and fields[0] == "Size:":
                size += int(fields[1])
    return resident / 1024.0, size / 1024.0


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


FIRST_SHOT = "first.png"


def game_env(display, work, script=None):
    env = dict(display.env)
    env.update(SDL_AUDIODRIVER="dummy", KOB99_DEBUG_OUTPUT="1", KOB99_USER_DIR=os.path.join(work, "user"))
    env.pop("KOB99_FAST_CLOCK", None)
    if script:
        env["KOB99_EVENT_SCRIPT"] = script
    else:
        env.pop("KOB99_EVENT_SCRIPT", None)
    return env


def start_game(program, env, work, by_screenshot=False):
    launched = time.monotonic()
    game = subprocess.Popen([program, "/nm", "/ne"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    first = None
    first_cpu = None
    if by_screenshot:
        shot = os.path.join(work, FIRST_SHOT)
        while first is None and game.poll() is None and time.monotonic() < launched + 60:
            if os.path.exists(shot):
                first = time.monotonic()
            else:
                time.sleep(0.002)
    else:
        for line in game.stderr:
            if line.startswith(FIRST_PICTURE):
                first = float(line[len(FIRST_PICTURE):].split()[0])
                first_cpu = thread_cpu_seconds(game.pid)
                break
    # Keep reading what it says, so that it never blocks on a full pipe, and
    # keep each second's frame figures with the time they came.
    drain = Drain(game.stderr)
    return game, drain, launched, first, first_cpu


class Drain(threading.Thread):
    """Reads the game's stderr to its end; frames: (monotonic time, frames a second, work ms, processor ms)."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.frames = []
        self.start()

    def run(self):
        for line in self.stream:
            if line.startswith(FRAMES):
                try:
                    rate, rest = line[len(FRAMES):].split(", frame work median ")
                    work, cpu = rest.split(" ms, processor ")
                    self.frames.append((time.monotonic(), float(rate), float(work), float(cpu.split()[0])))
                except ValueError:
                    pass

    def wait(self):
        self.join()


def first_shot_script(path, work):
    """An event script that only asks for the screenshot that times the start-up."""
    with open(path, "w") as f:
        f.write("0 screenshot %s\n" % os.path.join(work, FIRST_SHOT))
    return path


def stop_game(game, drain):
    if game.poll() is None:
        game.kill()
    game.wait()
    drain.wait()


def measure_menu(program, display, work, by_screenshot):
    """(start-up seconds, processor seconds at the first picture, menu CPU %, menu MB, (code resident MB,
    code MB)) of one run."""
    script = first_shot_script(os.path.join(work, "first.txt"), work) if by_screenshot else None
    game, drain, launched, first, first_cpu = start_game(program, game_env(display, work, script), work, by_screenshot)
    try:
        if first is None:
            raise RuntimeError("the game showed no picture (exit code %s)" % game.wait())
        time.sleep(max(0.0, first + SETTLE_S - time.monotonic()))
        before = sample(game.pid)
        time.sleep(MENU_S)
        after = sample(game.pid)
        code = code_resident_mb(game.pid, program)
        return first - launched, first_cpu, cpu_share([before, after], before[0], after[0]), after[2], code
    finally:
        stop_game(game, drain)


def pause_script(path, shots, work, by_screenshot):
    with open(path, "w") as f:
        if by_screenshot:
            f.write("0 screenshot %s\n" % os.path.join(work, FIRST_SHOT))
        # Held as a person holds it: a quick tap can go unheard on that screen.
        f.write("%d keydown Return\n%d keyup Return\n" % (MATCH_START_MS, MATCH_START_MS + 400))
        for n in range(PAUSE_TRIES):
            t = PAUSE_FIRST_MS + n * PAUSE_EVERY_MS
            f.write("%d keydown Escape\n%d keyup Escape\n" % (t, t + 300))
            f.write("%d screenshot %s\n" % (t + PAUSE_SHOT_A_MS, os.path.join(shots, "try-%d-a.png" % n)))
            f.write("%d screenshot %s\n" % (t + PAUSE_SHOT_B_MS, os.path.join(shots, "try-%d-b.png" % n)))


def measure_match(program, display, work, pictures, pause_picture, by_screenshot, frames_only=False):
    """(match MB while playing, frames a second, (frame work ms, processor ms), pause CPU %, pause MB) of one run;
    None where not reached."""
    shots = os.path.join(work, "shots")
    os.makedirs(shots, exist_ok=True)
    script = os.path.join(work, "pause.txt")
    pause_script(script, shots, work, by_screenshot)
    game, drain, _, first, _ = start_game(program, game_env(display, work, script), work, by_screenshot)
    samples = []
    try:
        if first is None:
            raise RuntimeError("the game showed no picture (exit code %s)" % game.wait())
        end = first + (PAUSE_FIRST_MS if frames_only else PAUSE_FIRST_MS + PAUSE_TRIES * PAUSE_EVERY_MS) / 1000.0
        while time.monotonic() < end and game.poll() is None:
            samples.append(sample(game.pid))
            time.sleep(SAMPLE_S)
    finally:
        stop_game(game, drain)
    at = lambda ms: first + ms / 1000.0
    playing = [s[2] for s in samples if at(PLAY_FROM_MS) <= s[0] <= at(PAUSE_FIRST_MS)]
    seconds = [f for f in drain.frames if at(PLAY_FROM_MS) <= f[0] <= at(PAUSE_FIRST_MS)]
    rate = statistics.median(f[1] for f in seconds) if seconds else None
    frame_work = (statistics.median(f[2] for f in seconds), statistics.median(f[3] for f in seconds)) if seconds else None
    if frames_only:
        return (max(playing) if playing else None), rate, frame_work, None, None
    pause = None
    for n in range(PAUSE_TRIES):
        names = [os.path.join(shots, "try-%d-%s.png" % (n, k)) for k in "ab"]
        try:
            alike = [pictures.difference(pictures.read_png(p), pause_picture) for p in names]
        except (OSError, ValueError):
            continue
        if all(d is not None and d <= pictures.PICTURE_LIKENESS for d in alike):
            t = PAUSE_FIRST_MS + n * PAUSE_EVERY_MS
            start, stop = at(t + PAUSE_MEASURE_MS[0]), at(t + PAUSE_MEASURE_MS[1])
            share = cpu_share(samples, start, stop)
            memory = [s[2] for s in samples if start <= s[0] <= stop]
            if share is not None and memory:
                pause = (share, max(memory))
                break
    return ((max(playing) if playing else None), rate, frame_work, (pause[0] if pause else None),
            (pause[1] if pause else None))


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
    parser.add_argument("--by-screenshot", action="store_true",
                        help="time the first picture by a screenshot (for builds that do not report it)")
    parser.add_argument("--no-match", action="store_true", help="skip the match and its pause menu (2 minutes a run)")
    parser.add_argument("--frames", action="store_true",
                        help="only the match's frames a second and frame work (30 s a run)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    data = os.environ.get("KOB99_DATA_DIR") or os.path.join(os.path.dirname(program), "data")
    if not os.path.isdir(data):
        sys.exit("footprint: no data beside %s and no KOB99_DATA_DIR" % program)
    pictures = road_pictures()
    pause_picture = pictures.read_tga(os.path.join(data, PAUSE_PICTURE))

    display = Display(args.xvfb)
    figures = {k: [] for k in ("bare", "drawing", "drawing_startup", "startup", "startup_cpu", "menu_cpu", "menu_mb",
                               "menu_code", "match_mb", "match_fps", "match_work", "pause_cpu", "pause_mb")}
    try:
        for run in range(args.runs):
            if args.frames:
                with tempfile.TemporaryDirectory(prefix="footprint-") as work:
                    _, fps, frame_work, _, _ = measure_match(program, display, work, pictures, pause_picture,
                                                             args.by_screenshot, frames_only=True)
                    figures["match_fps"].append(fps)
                    figures["match_work"].append(frame_work)
                print("footprint: run %d of %d done" % (run + 1, args.runs), file=sys.stderr)
                continue
            with tempfile.TemporaryDirectory(prefix="footprint-") as work:
                figures["bare"].append(measure_bare(os.path.abspath(args.bare), display)[0])
                drawing, drawing_startup = measure_bare(os.path.abspath(args.bare), display, draw=True)
                figures["drawing"].append(drawing)
                figures["drawing_startup"].append(drawing_startup)
                startup, startup_cpu, cpu, mb, code = measure_menu(program, display, work, args.by_screenshot)
                figures["startup"].append(startup)
                figures["startup_cpu"].append(startup_cpu)
                figures["menu_cpu"].append(cpu)
                figures["menu_mb"].append(mb)
                figures["menu_code"].append(code)
            if not args.no_match:
                with tempfile.TemporaryDirectory(prefix="footprint-") as work:
                    match_mb, fps, frame_work, pause_cpu, pause_mb = measure_match(
                        program, display, work, pictures, pause_picture, args.by_screenshot)
                    figures["match_mb"].append(match_mb)
                    figures["match_fps"].append(fps)
                    figures["match_work"].append(frame_work)
                    figures["pause_cpu"].append(pause_cpu)
                    figures["pause_mb"].append(pause_mb)
            print("footprint: run %d of %d done" % (run + 1, args.runs), file=sys.stderr)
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
    if not args.no_match:
        memory("line-up and toss", "match_mb")
        frames()
        print("pause menu left alone, CPU:         " + median(figures["pause_cpu"], "%.1f%%") + " of one core")
        memory("pause menu", "pause_mb")
    return 0


if __name__ == "__main__":
    sys.exit(main())
