#!/usr/bin/env python3
"""Checks, in the real program, that the game ends when its display goes away.

For each screen of the demo road, the game runs on a virtual X server of its
own (Xvfb), driven there by an event script; once the screen is up the server
is stopped, as a log-out or a session that fails stops it. The screens: the
intro movie (its sound to a file, and to no device), the controller screen,
the key set-up screen, the loading picture, the match, its pause menu, the
instant replay, the results screen and the closing splash. Two more cases:

- a SIGTERM in the intro movie, the server stopped as the game says it ends
  by it: it says both, the signal first;
- Exit Demo, the server stopped as soon as the settings are being saved: the
  settings file is the game's whole save.

In these two the game may also have ended before its server did, with exit
code 0 and nothing said of the display: that is checked as well.

Two error boxes, the server stopped once the box shows (a process of its own
draws it, its connection broken with the game's): the start's box for a data
folder that is not there, and the box that refuses a damaged animation file
(on a copy of the data set whose running pick-up has its separate-ball flag
set) over the game's window.

And the start: the server stopped a moment (0.02 to 0.15 s, the tries spread
evenly over it) after the game began, or after its first connection to the
server (which the server's audit says), as the game opens its display, its
window and the GL driver's first calls to the server; once more so with the
intro movie's window first. A slow machine, or a build with sanitizers, may
not reach its display that soon after it began: a game whose server had gone
before it answered says that no display was found, and that passes too.

A case passes when the game ends within a generous limit (one that only
catches a hang), with exit code 1 (not by a signal) and the game's own line,
once, naming the display and what became of the settings (and not Xlib's
words), and the settings file the player had is as it was. Each case says
how long the game took to end once its display had gone, or what went wrong.

    tools/lost-display.py --program build/release/kob99
    tools/lost-display.py --program build/release/kob99 --case start --tries 30
"""
import argparse
import glob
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

# Generous limits: a loaded machine is slow, never wrong. A screen is given
# LIMIT_S to come (the results screen a whole match more); the game that has
# lost its display is given LIMIT_S to end.
LIMIT_S = 300
MATCH_S = 1800

# The settings a player had before the run: the game's own save, taken at
# the start, as a person would edit it (its first line another comment, a
# space each side of each "="). A game that has lost its display leaves them
# as they are: it saves nothing then. Its save writes the same settings with
# the person's comment kept and each value's line as it writes it.
SAVED_HEAD = "# KOB 99 settings\n"
PLAYERS_HEAD = "# a player's settings\n"

LOST = "KOB 99 lost its display: its connection to the X server %s broke. It ends at once; "
NOT_SAVED = "the settings are not saved.\n"
SAVED = "the settings were saved as it left.\n"
ASKED = ("KOB 99 was asked to end: Terminated (signal 15). It ends as a close of its window does; "
         "the settings are not saved.\n")
NO_DISPLAY = ("No display was found: the game needs a desktop session (X11 or Wayland). "
              "To run it without one, set SDL_VIDEODRIVER=offscreen.\n")
# What Xlib says of a broken connection, or of a request the server refused,
# when it ends the process itself.
XLIB_WORDS = ("X connection to", "XIO:", "X Error of failed request")

CONTROLLERS = ["0 wait screen controller_setup"]
MATCH = CONTROLLERS + ["500 key Return", "500 wait screen match"]
SPLASH = CONTROLLERS + ["500 key Escape", "500 wait screen message box", "1000 key Right", "1500 key Return",
                        "1500 wait screen demosplash"]


class Case:
    """A screen the display goes away on. up: how the game shows that the
    screen stands (the screens it says, in their order, a file it writes,
    or a box's window by its title); with sigterm, a SIGTERM comes first,
    and the server goes once the game has said it; saves: the settings are
    saved as the game leaves, and the server goes once that save begins;
    data: the data set it plays on (None: the game's own)."""

    def __init__(self, name, args, script, up, audio="dummy", sigterm=False, saves=False, limit=LIMIT_S, data=None):
        self.name, self.args, self.script, self.up = name, args, script, up
        self.audio, self.sigterm, self.saves, self.limit, self.data = audio, sigterm, saves, limit, data


# The start's tries: the server stopped this long after the game began, or
# after its first connection to the server, the tries spread evenly over it.
START_S = (0.02, 0.15)
BEGAN, CONNECTED = "began", "connected"
START_FAMILIES = [
    ("the start", ["/ne", "/nm"], BEGAN),
    ("the start", ["/ne", "/nm"], CONNECTED),
    ("the intro movie's start", ["/ne"], CONNECTED),
]


def start_cases(tries):
    cases = []
    for name, args, anchor in START_FAMILIES:
        for i in range(tries):
            after = START_S[0] + (START_S[1] - START_S[0]) * (i / (tries - 1) if tries > 1 else 0.5)
            what = "it began" if anchor == BEGAN else "its first connection"
            cases.append(Case("%s, its server stopped %.3f s after %s" % (name, after, what), args, CONTROLLERS,
                              ("start", anchor, after)))
    return cases


# The movie shows its first picture in the screenshot its script asks for.
MOVIE_UP = ("file", "up.png")
MOVIE = ["0 screenshot {work}/up.png"]
CASES = [
    # A whole match first: the other cases run beside it.
    Case("the results screen", ["/ne", "/nm"], MATCH + ["420000 wait screen results"], ("screens", ["results"]),
         limit=MATCH_S),
    Case("the intro movie, its sound to a file", ["/ne"], MOVIE, MOVIE_UP, audio="disk"),
    Case("the intro movie, no sound device", ["/ne"], MOVIE, MOVIE_UP),
    Case("the intro movie, after a SIGTERM", ["/ne"], MOVIE, MOVIE_UP, audio="disk", sigterm=True),
    Case("the controller screen", ["/ne", "/nm"], CONTROLLERS, ("screens", ["controller_setup"])),
    # The keyboard's icon, clicked: the pointer over it and the button down
    # and up each in a frame of its own, however far the fast clock runs.
    Case("the key set-up screen", ["/ne", "/nm"],
         CONTROLLERS + ["500 mousemove 320 180", "500 wait frames 2", "500 mousedown left", "500 wait frames 2",
                        "500 mouseup left"], ("screens", ["key config"])),
    Case("the loading picture", ["/ne", "/nm"], CONTROLLERS + ["500 key Return"], ("screens", ["KOB Loading Screen"])),
    Case("the match", ["/ne", "/nm"], MATCH, ("screens", ["match"])),
    Case("the pause menu", ["/ne", "/nm"], MATCH + ["1000 key Escape"], ("screens", ["match", "demosplash"])),
    # R held: the replay runs while it is down, and shows in the screenshot.
    Case("the instant replay", ["/ne", "/nm"], MATCH + ["3000 keydown R", "3000 wait frames 30",
                                                        "3000 screenshot {work}/up.png"], ("file", "up.png")),
    Case("the closing splash", ["/ne", "/nm"], SPLASH, ("screens", ["demosplash"])),
    Case("Exit Demo, as the settings are saved", ["/ne", "/nm"], SPLASH + ["2000 key Return"], ("saving",),
         saves=True),
    Case("the start's box for a data folder that is not there", ["/ne", "/nm"], CONTROLLERS, ("box", "KOB 99"),
         data="missing"),
    Case("the box refusing a damaged animation file", ["/ne", "/nm"], CONTROLLERS, ("box", "Error"),
         data="damaged"),
]

# The animation damaged for its box: the running pick-up's separate-ball
# flag (byte 4) set, a file the game refuses as it loads it.
DAMAGED_ANIMATION = os.path.join("3d display", "pafs", "L_pickup2.paf")
SEPARATE_BALL_FLAG = 4


def damaged_data_set(data, copy):
    """The data set made again in copy, each file a symbolic link to the
    game's own but the damaged animation, a file of its own."""
    for folder, _, files in os.walk(data):
        into = os.path.join(copy, os.path.relpath(folder, data))
        os.makedirs(into, exist_ok=True)
        for name in files:
            os.symlink(os.path.abspath(os.path.join(folder, name)), os.path.join(into, name))
    target = os.path.join(copy, DAMAGED_ANIMATION)
    with open(target, "rb") as f:
        animation = bytearray(f.read())
    if animation[SEPARATE_BALL_FLAG] != 0:
        raise Fault("the data set's running pick-up already has its separate-ball flag set")
    animation[SEPARATE_BALL_FLAG] = 1
    os.unlink(target)
    with open(target, "wb") as f:
        f.write(animation)


class Fault(Exception):
    pass


def wait_for(test, what, limit, game=None, every=0.1):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        result = test()
        if result:
            return result
        if game is not None and game.poll() is not None:
            raise Fault("the game ended (exit code %d) before %s" % (game.returncode, what))
        time.sleep(every)
    raise Fault("%s did not come within %d s" % (what, limit))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except OSError:
        return None


def screens_said(said):
    return [line[len("screen: "):] for line in said.splitlines() if line.startswith("screen: ")]


def in_order(wanted, said):
    """Whether the screens wanted came up in that order among those said."""
    at = 0
    for screen in screens_said(said):
        if at < len(wanted) and screen == wanted[at]:
            at += 1
    return at == len(wanted)


def start_server(work, audit=False):
    """A virtual X server on a display number nobody holds: (process, ":N").
    With audit, it says in xvfb.err each client that connects."""
    read_end, write_end = os.pipe()
    with open(os.path.join(work, "xvfb.err"), "wb") as err:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                                   "tcp"] + (["-audit", "2"] if audit else []), pass_fds=(write_end,),
                                  stdout=subprocess.DEVNULL, stderr=err)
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
        server.kill()
        server.wait()
        raise Fault("the virtual X server did not start: %s" % (read(os.path.join(work, "xvfb.err")) or "").strip())
    return server, ":" + number.decode().strip()


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=LIMIT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def box_shown(display, title):
    """Whether a window of that title shows on the display."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return tree.returncode == 0 and re.search(r'^\s*0x[0-9a-f]+ "%s":' % re.escape(title),
                                              tree.stdout.decode(errors="replace"), re.MULTILINE) is not None


def start_game(program, args, script, audio, work, display, data=None):
    """The game on the display, driven by the script's lines, its user folder
    and all it says in the work folder; on the data set named, if one is."""
    with open(os.path.join(work, "script.txt"), "w") as f:
        f.write("".join(line.format(work=work) + "\n" for line in script))
    env = dict(os.environ, **({"KOB99_DATA_DIR": data} if data else {}))
    env = dict(env, DISPLAY=display, SDL_AUDIODRIVER=audio, SDL_DISKAUDIOFILE=os.path.join(work, "sound.raw"),
               KOB99_DEBUG_OUTPUT="1", KOB99_EVENT_SCRIPT=os.path.join(work, "script.txt"),
               KOB99_USER_DIR=os.path.join(work, "user"), KOB99_FAST_CLOCK="100", KOB99_RAND_SEED="1")
    for name in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
        env.pop(name, None)
    with open(os.path.join(work, "game.err"), "wb") as out:
        return subprocess.Popen([program] + args, cwd=work, env=env, stdout=out, stderr=subprocess.STDOUT)


def whole_save(program, work):
    """The settings file the game saves as it leaves by Exit Demo, its
    display there to the end."""
    server, display = start_server(work)
    game = start_game(program, ["/ne", "/nm"], SPLASH + ["2000 key Return"], "dummy", work, display)
    try:
        code = game.wait(timeout=LIMIT_S)
    except subprocess.TimeoutExpired:
        game.kill()
        code = game.wait()
    stop(server)
    saved = read(os.path.join(work, "user", "settings.cfg"))
    if code != 0 or not saved or not saved.startswith(SAVED_HEAD):
        raise Fault("Exit Demo with the display there did not save the settings (exit code %d: %s)"
                    % (code, (read(os.path.join(work, "game.err")) or "").strip()))
    return saved


def run_case(program, case, work, saved, data_sets):
    """What went wrong in the case (None when nothing did), and how it ended."""
    user = os.path.join(work, "user")
    os.makedirs(user)
    settings = os.path.join(user, "settings.cfg")
    players = PLAYERS_HEAD + saved[len(SAVED_HEAD):].replace("=", " = ")
    with open(settings, "w") as f:
        f.write(players)
    err = os.path.join(work, "game.err")
    starting = case.up[0] == "start"
    server, display = start_server(work, audit=starting)
    game = None
    try:
        game = start_game(program, case.args, case.script, case.audio, work, display,
                          data_sets[case.data] if case.data else None)
        if starting:
            if case.up[1] == CONNECTED:
                # Looked for often: the moment counts.
                wait_for(lambda: " connected from " in (read(os.path.join(work, "xvfb.err")) or ""),
                         "the game's first connection to its server", case.limit, game, every=0.001)
            # The moment of the loss, not a wait for the game: whatever it
            # has reached by then (no display at all on a slow machine), it
            # must end with its own line.
            time.sleep(case.up[2])
        elif case.up[0] == "file":
            wait_for(lambda: os.path.exists(os.path.join(work, case.up[1])), "the screen", case.limit, game)
        elif case.up[0] == "box":
            wait_for(lambda: box_shown(display, case.up[1]), "the box %r" % case.up[1], case.limit, game)
        elif case.up[0] == "screens":
            wait_for(lambda: in_order(case.up[1], read(err) or ""), "the screen %s" % " then ".join(case.up[1]),
                     case.limit, game)
        else:
            # Looked for often: the save takes a moment.
            wait_for(lambda: read(settings) != players or glob.glob(settings + ".*.tmp"),
                     "the save of the settings", case.limit, game, every=0.002)
        if case.sigterm:
            game.send_signal(signal.SIGTERM)
            wait_for(lambda: ASKED in (read(err) or ""), "the words of the SIGTERM", case.limit, game, every=0.002)
        stop(server)
        gone = time.monotonic()
        try:
            code = game.wait(timeout=LIMIT_S)
            took = time.monotonic() - gone
        except subprocess.TimeoutExpired:
            raise Fault("the game did not end within %d s of its display's going" % LIMIT_S)
    finally:
        if game is not None and game.poll() is None:
            game.kill()
            game.wait()
        stop(server)
    said = read(err) or ""
    lost = LOST % display + (SAVED if case.saves else NOT_SAVED)
    faults = []
    ended = "ended with its line and exit code 1, %.1f s after its display went" % took
    if (case.saves or case.sigterm) and code == 0 and "KOB 99 lost its display" not in said:
        ended = "ended before its display went"  # the rest is checked all the same
    elif code < 0:
        faults.append("the game was ended by %s" % signal.Signals(-code).name)
    elif code != 1:
        faults.append("the game ended with exit code %d, not 1" % code)
    elif starting and "No display was found" in said:
        ended = "ended saying no display was found, its server gone before it answered, and exit code 1"
        if said.count(NO_DISPLAY) != 1 or said.count("No display was found") != 1 or "KOB 99 lost its" in said:
            faults.append("its words were not the line %r, once" % NO_DISPLAY)
    elif said.count(lost) != 1 or said.count("KOB 99 lost its display") != 1:
        faults.append("its words were not the line %r, once" % lost)
    if case.sigterm and (said.count(ASKED) != 1 or said.find(lost) not in (-1, said.find(ASKED) + len(ASKED))):
        faults.append("the SIGTERM was not said once, just before the display's loss")
    if any(words in said for words in XLIB_WORDS):
        faults.append("Xlib's own words were said")
    held = read(settings)
    if case.saves:
        if held != PLAYERS_HEAD + saved[len(SAVED_HEAD):]:
            faults.append("the settings file is not the game's whole save")
    elif held != players:
        faults.append("the player's settings file was changed")
    # Nothing saved in its place, kept aside, or left half written.
    strays = [name for name in os.listdir(user) if name.startswith("settings.cfg.") or name == "KOB.DAT"]
    if strays:
        faults.append("the user folder holds %s" % ", ".join(sorted(strays)))
    if faults:
        return "%s (all it said: %s)" % ("; ".join(faults), said.strip().replace("\n", " | ")[-1500:]), ended
    return None, ended


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the game")
    parser.add_argument("--jobs", type=int, default=4, help="cases run at once")
    parser.add_argument("--case", action="append", help="only the cases whose names hold this (again for more)")
    parser.add_argument("--tries", type=int, default=4,
                        help="the start's tries of each kind, spread over %g to %g s (4)" % START_S)
    args = parser.parse_args()
    for needed in ("Xvfb", "xwininfo"):
        if not shutil.which(needed):
            sys.exit("lost-display: %s missing (tools/install-deps.sh installs it)" % needed)
    if args.tries < 1:
        sys.exit("lost-display: --tries takes a whole number from 1")
    program = os.path.abspath(args.program)
    cases = [c for c in CASES + start_cases(args.tries) if not args.case or any(words in c.name for words in args.case)]
    if not cases:
        sys.exit("lost-display: no case is named so")

    work = tempfile.mkdtemp(prefix="lost-display-")
    try:
        saved = whole_save(program, work)
    except (Fault, OSError, subprocess.SubprocessError) as e:
        sys.exit("lost-display: %s" % e)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # The data sets of the boxes' cases: a folder that is not there, and a
    # copy of the game's own with an animation damaged.
    sets = tempfile.mkdtemp(prefix="lost-display-data-")
    data_sets = {"missing": os.path.join(sets, "not there"), "damaged": os.path.join(sets, "damaged")}
    if any(c.data == "damaged" for c in cases):
        data = os.environ.get("KOB99_DATA_DIR") or os.path.join(os.path.dirname(program), "data")
        try:
            damaged_data_set(data, data_sets["damaged"])
        except (Fault, OSError) as e:
            shutil.rmtree(sets, ignore_errors=True)
            sys.exit("lost-display: the damaged data set: %s" % e)

    def one(case):
        work = tempfile.mkdtemp(prefix="lost-display-")
        started = time.monotonic()
        try:
            fault, ended = run_case(program, case, work, saved, data_sets)
        except (Fault, OSError, subprocess.SubprocessError) as e:
            fault = str(e)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        # Each line in one write: the cases run side by side.
        if fault:
            sys.stderr.write("lost-display: %s: %s\n" % (case.name, fault))
        else:
            sys.stdout.write("lost-display: %s: %s, the settings whole (%.0f s)\n"
                             % (case.name, ended, time.monotonic() - started))
        sys.stdout.flush()
        return fault

    try:
        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            faults = [f for f in pool.map(one, cases) if f]
    finally:
        shutil.rmtree(sets, ignore_errors=True)
    if faults:
        sys.exit("lost-display: %d of %d cases failed" % (len(faults), len(cases)))


if __name__ == "__main__":
    main()
