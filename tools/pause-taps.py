#!/usr/bin/env python3
"""Checks, in the real program, that an arrow tapped while the pause menu comes
in is not the menu's.

The game runs in a window on a virtual X server of its own (Xvfb), on the
real clock, and xdotool is the person's fingers on the machine's keyboard:
the keyboard moved to the home team on the controller screen, Play, and in
the match, pause after pause, Escape and then Down tapped so long after it,
while the match leaves for the pause menu or the menu comes in. Each time
the menu stands its screen is read (with --pictures DIR, written there as
a PNG) for the item lit, the one whose words are cyan. On Resume GAme,
Return is tapped and the match must come back; on anything else Escape,
which plays on from the menu whatever is lit, so that the run goes on.

The first pause has no Down: it measures how long the menu takes to stand
after Escape, and the Downs of the others are tapped at shares of that time
(or at the --delay times given). A Down whose tap went out after the game
said the menu stood is the menu's own press: it is said, and left out of the
verdict. A last pause holds Down from before the menu stands until it
stands: held as it opens, the key is the menu's, and Exit Demo is lit. The
run passes when every Down tapped before its menu stood left Resume GAme
lit, the held one Exit Demo, and every pause played on.

    tools/pause-taps.py --program build/release/kob99 --pauses 8 --pictures /tmp/pause-taps
"""
import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


road = load("demo_road", "demo-road.py")
screens = load("full_screen", "full-screen.py")

CONTROLLERS = "controller_setup"
MATCH = "match"
PAUSE_MENU = "demosplash"
# Generous limits: a loaded machine is slow, never wrong.
LIMIT_S = 120
# After the match first comes up, its line-up before the first pause; after
# each resume, a while of play before the next.
LINE_UP_S = 8
PLAY_S = 3
# The menu's items settle (and the pointer is moved onto Resume GAme) before
# its picture is taken and Return tapped.
SETTLE_S = 1.0
# The menu's two items in its 640 x 480 picture: the rows of each one's
# words and the columns they take. The lit one's words are cyan.
ITEMS = (("Resume GAme", 405, 440), ("Exit Demo", 445, 478))
ITEM_COLUMNS = (50, 250)
# Shares of the measured time from Escape to the standing menu at which Down
# is tapped, when no --delay is given.
SHARES = (0.15, 0.3, 0.45, 0.6, 0.7, 0.8, 0.88, 0.95)
# The last pause's Down, held from this share of that time until the menu
# stands.
HELD_SHARE = 0.7


class Fault(Exception):
    pass


class Game:
    def __init__(self, program, work):
        self.program, self.work = program, work
        self.processes = []
        self.game = None
        self.err = os.path.join(work, "game.err")

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=LIMIT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def said(self):
        with open(self.err, "rb") as f:
            return f.read().decode(errors="replace")

    def screens_said(self, name):
        return self.said().count("screen: %s\n" % name)

    def wait_for(self, test, what, limit=LIMIT_S):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if test():
                return
            if self.game and self.game.poll() is not None:
                raise Fault("the game ended (exit code %d) before %s" % (self.game.returncode, what))
            time.sleep(0.01)
        raise Fault("%s did not come within %d s" % (what, limit))

    def key(self, name, how="key"):
        """A tap of the key, or with how "keydown" or "keyup" its half."""
        run = subprocess.run(["xdotool", how, "--window", self.window, name], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=LIMIT_S)
        if run.returncode != 0:
            raise Fault("xdotool %s %s: %s" % (how, name, run.stderr.strip()))

    def lit_item(self, screen):
        """The item whose words are cyan on the screen, or None."""
        run = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.env,
                             stdout=subprocess.PIPE, text=True, timeout=LIMIT_S)
        g = dict(line.split("=", 1) for line in run.stdout.split())
        wx, wy, ww, wh = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        px, py, pw, ph = screens.picture_rect(ww, wh)
        counts = []
        for name, top, bottom in ITEMS:
            cyan = 0
            for y in range(top, bottom):
                row = screen[2][wy + py + y * ph // 480]
                for x in range(*ITEM_COLUMNS):
                    sx = wx + px + x * pw // 640
                    r, g_, b = row[3 * sx:3 * sx + 3]
                    cyan += b > 150 and g_ > 150 and r < 100
            counts.append((cyan, name))
        cyan, name = max(counts)
        return name if cyan else None

    def run(self):
        number = 150
        while os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            number += 1
        self.env = dict(os.environ, DISPLAY=":%d" % number)
        for name in ("SDL_VIDEODRIVER", "KOB99_FAST_CLOCK", "KOB99_EVENT_SCRIPT"):
            self.env.pop(name, None)
        self.start(["Xvfb", ":%d" % number, "-screen", "0", "1024x768x24", "-fbdir", self.work, "-nolisten", "tcp"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.screen_file = os.path.join(self.work, "Xvfb_screen0")
        self.wait_for(lambda: os.path.exists("/tmp/.X11-unix/X%d" % number) and os.path.exists(self.screen_file),
                      "the virtual X server")
        env = dict(self.env, SDL_AUDIODRIVER="dummy", KOB99_DEBUG_OUTPUT="1", KOB99_RAND_SEED="1",
                   KOB99_USER_DIR=os.path.join(self.work, "user"))
        with open(self.err, "wb") as err:
            self.game = self.start([self.program, "/ne", "/nm"], cwd=self.work, env=env,
                                   stdout=subprocess.DEVNULL, stderr=err)
        self.wait_for(lambda: self.screens_said(CONTROLLERS) == 1, "the controller screen")
        run = subprocess.run(["xdotool", "search", "--name", "^KOB 99$"], env=self.env, stdout=subprocess.PIPE,
                             text=True, timeout=LIMIT_S)
        if not run.stdout.split():
            raise Fault("no window named KOB 99")
        self.window = run.stdout.split()[0]
        # The keys go to the window that has the focus; there is no window
        # manager to give it.
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, timeout=LIMIT_S)
        # The keyboard to the home team, then Play, each a while apart as a
        # person presses (the first Left may come while the icon glides in).
        for name, wait in (("Left", 0.5), ("Left", 1.0), ("Return", 2.0)):
            time.sleep(wait)
            self.key(name)
        self.wait_for(lambda: self.screens_said(MATCH) == 1, "the match")
        time.sleep(LINE_UP_S)

    def pause(self, down_after, picture, held=False):
        """Escape, Down tapped down_after seconds later (None: no Down; held:
        pressed then and let go once the menu stands), the
        menu's picture, and Return when Resume GAme is lit: (seconds from
        Escape to the standing menu, whether Down went out before it stood,
        the item lit, whether the match came back)."""
        menus, matches = self.screens_said(PAUSE_MENU), self.screens_said(MATCH)
        escape = time.monotonic()
        self.key("Escape")
        before = None
        if down_after is not None:
            time.sleep(max(0.0, escape + down_after - time.monotonic()))
            before = self.screens_said(PAUSE_MENU) == menus
            self.key("Down", "keydown" if held else "key")
        self.wait_for(lambda: self.screens_said(PAUSE_MENU) > menus, "the pause menu")
        stood = time.monotonic() - escape
        if held:
            self.key("Down", "keyup")
        time.sleep(SETTLE_S)
        screen = screens.read_screen(self.screen_file)
        if picture:
            road.write_png(picture, *screen)
        lit = self.lit_item(screen)
        # Return on Resume GAme; on anything else Escape, which plays on
        # from the menu whatever is lit, so that the run goes on.
        self.key("Return" if lit == "Resume GAme" else "Escape")
        try:
            self.wait_for(lambda: self.screens_said(MATCH) > matches, "the match again", 30)
        except Fault:
            return stood, before, lit, False
        time.sleep(PLAY_S)
        return stood, before, lit, True


def play(game, args, faults, counted):
    """The pauses; counted[0] counts the Downs tapped before their menu stood."""
    game.run()
    first = os.path.join(args.pictures, "pause-0-no-down.png") if args.pictures else None
    stood, _, lit, played_on = game.pause(None, first)
    print("pause-taps: the menu stood %.2f s after Escape, %s lit; Return %s" %
          (stood, lit, "played on" if played_on else "did not play on"))
    if not played_on or lit != "Resume GAme":
        raise Fault("the first pause, with no Down, stood with %s lit and did not play on" % lit)
    delays = args.delay or [round(stood * SHARES[i % len(SHARES)], 2) for i in range(args.pauses)]
    for n, delay in enumerate(delays, 1):
        picture = os.path.join(args.pictures, "pause-%d-down-at-%03dms.png" % (n, delay * 1000)) \
            if args.pictures else None
        stood, before, lit, played_on = game.pause(delay, picture)
        when = "before the menu stood" if before else "after the menu stood (the menu's own)"
        print("pause-taps: pause %d: Down %.2f s after Escape, %s at %.2f s; %s lit, %s %s" %
              (n, delay, when, stood, lit, "Return" if lit == "Resume GAme" else "Escape",
               "played on" if played_on else "did not play on"))
        if before:
            counted[0] += 1
            if lit != "Resume GAme":
                faults.append("pause %d: Down tapped %.2f s after Escape, before the menu stood (%.2f s), "
                              "left %s lit" % (n, delay, stood, lit))
        if not played_on:
            raise Fault("pause %d: the match did not come back" % n)
    # Held as the menu stands, Down is the menu's: it steps to Exit Demo.
    delay = round(stood * HELD_SHARE, 2)
    picture = os.path.join(args.pictures, "pause-held-from-%03dms.png" % (delay * 1000)) if args.pictures else None
    stood, before, lit, played_on = game.pause(delay, picture, held=True)
    print("pause-taps: Down pressed %.2f s after Escape and held until the menu stood at %.2f s; %s lit" %
          (delay, stood, lit))
    if before and lit != "Exit Demo":
        faults.append("Down held as the menu stood left %s lit, not Exit Demo" % lit)
    if not played_on:
        raise Fault("the pause with Down held: the match did not come back")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the game")
    parser.add_argument("--pauses", type=int, default=len(SHARES), help="pauses with a Down after the first")
    parser.add_argument("--delay", type=float, action="append",
                        help="seconds from Escape to Down (again for more); else shares of the measured time")
    parser.add_argument("--pictures", help="write the screen of each standing menu there as a PNG")
    args = parser.parse_args()
    missing = [t for t in ("Xvfb", "xdotool") if not shutil.which(t)]
    if missing:
        sys.exit("pause-taps: %s missing (tools/install-deps.sh installs them)" % ", ".join(missing))
    if args.pictures:
        os.makedirs(args.pictures, exist_ok=True)
    work = tempfile.mkdtemp(prefix="pause-taps-")
    game = Game(os.path.abspath(args.program), work)
    faults, counted = [], [0]
    try:
        play(game, args, faults, counted)
    except (Fault, OSError, ValueError, subprocess.SubprocessError) as e:
        faults.append(str(e))
    finally:
        game.stop()
        shutil.rmtree(work, ignore_errors=True)
    if faults:
        for fault in faults:
            print("pause-taps: " + fault, file=sys.stderr)
        sys.exit("pause-taps: %d of %d Downs tapped while the menu came in moved it off Resume GAme" %
                 (sum("tapped" in f for f in faults), counted[0]))
    if counted[0] == 0:
        sys.exit("pause-taps: no Down went out before its menu stood: give shorter --delay times")
    print("pause-taps: %d Downs tapped while the menu came in, every menu on Resume GAme; the one held as "
          "it stood on Exit Demo" % counted[0])


if __name__ == "__main__":
    main()
