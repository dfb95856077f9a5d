#!/usr/bin/env python3
"""Plays a whole demo match by keyboard in the real program, as a person would.

The keyboard is moved to the home team on the controller screen, then a
person's round of keys is pressed every PRESS_EVERY ms of game time to full
time: the stick's four ways and the buttons Z, X and C, so that every choice
that comes to the home team (the toss call and the end, each centre bounce's
set-up and option, throw-ins, ball-ups, kick-out plans) is stepped and
confirmed, and each set kick is kicked with Z. The match is paused with
Escape and resumed. A screenshot is taken at each stop.

The run passes when the program ends with exit code 0, the match reached full
time with a legal score before the results screen's screenshot, and no
screenshot is blank. A match that waits on a key the round does not press
never reaches full time and fails.

    tools/keyboard-match.py --program build/release/kob99 --work /tmp/keys

With --pad the same match is played by a person with a game pad and the
mouse, started without the intro movie (Esc, the keyboard's, skips it): the
pad's stick moves it to the home team, the mouse clicks Play, and
the round is the stick's four ways and buttons 1 to 3 (the script's pad).
There is no pause: a pad has no button for the pause menu.
"""
import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("demo_road", os.path.join(HERE, "demo-road.py"))
road = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(road)

# Game milliseconds after the first frame. The match's own time is about
# 300 s of play; a person's stoppages wait on him, so the results screen is
# looked at well after.
PRESS_EVERY = 600
ROUND = ["Up", "X", "Left", "X", "Z", "Down", "X", "Right", "Z", "C"]
PLAY = (20000, 440000)        # the round of keys from, to
PAUSE = (150000, 156000)      # Escape to pause, Escape to resume
RESULTS = 450000              # the results screen


# The same round on the pad: the stick is pushed and let go, buttons 0 to 2
# are the game's buttons 1 to 3 (Z, X and C).
PAD_WAYS = {"Up": "0 -32767", "Down": "0 32767", "Left": "-32768 0", "Right": "32767 0"}
PAD_BUTTONS = {"Z": 0, "X": 1, "C": 2}
PLAY_ICON = (110, 450)       # the controller screen's Play, in its 640 x 480 window


def press(name, t, pad):
    if not pad:
        return [(t, "key " + name)]
    if name in PAD_WAYS:
        return [(t, "pad stick " + PAD_WAYS[name]), (t + 150, "pad stick 0 0")]
    return [(t, "pad press %d" % PAD_BUTTONS[name])]


def script(pad=False):
    if pad:
        x, y = PLAY_ICON
        events = [(10000, "pad stick -32768 0"), (10150, "pad stick 0 0"),  # the pad to the home team
                  (11000, "screenshot 1-controllers.png"),
                  (15000, "mousemove %d %d" % (x, y)), (15100, "mousedown left"), (15200, "mouseup left")]
    else:
        events = [(500, "key Escape"),          # the intro movie
                  (10000, "key Left"),          # the keyboard to the home team
                  (11000, "screenshot 1-controllers.png"),
                  (15000, "key Return")]        # Play
    t, i = PLAY[0], 0
    while t < PLAY[1]:
        if pad or not PAUSE[0] - 2000 <= t <= PAUSE[1] + 1000:
            events += press(ROUND[i % len(ROUND)], t, pad)
            i += 1
        t += PRESS_EVERY
    if not pad:
        events += [(PAUSE[0], "keydown Escape"), (PAUSE[0] + 300, "keyup Escape"),
                   (PAUSE[0] + 3000, "screenshot 2-paused.png"),
                   (PAUSE[1], "keydown Escape"), (PAUSE[1] + 300, "keyup Escape"),
                   (PAUSE[1] + 3000, "screenshot 3-resumed.png")]
    events += [(RESULTS, "screenshot 4-results.png"),
               (RESULTS + 1000, "close")]
    return sorted(events, key=lambda e: e[0])


def main():
    top = os.path.dirname(HERE)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(top, "build", "release", "kob99"))
    parser.add_argument("--work", default=os.path.join(top, "build", "keyboard-match"),
                        help="a directory for the run (emptied first)")
    parser.add_argument("--fast-clock", type=int, default=10, help="KOB99_FAST_CLOCK (2 to 100)")
    parser.add_argument("--timeout", type=int, default=900, help="seconds before the run is given up")
    parser.add_argument("--pad", action="store_true", help="play with the script's game pad and the mouse")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    events = script(args.pad)
    path = os.path.join(work, "keys.txt")
    with open(path, "w") as f:
        for t, event in events:
            f.write("%d %s\n" % (t, event))
    env = dict(os.environ)
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", KOB99_FAST_CLOCK=str(args.fast_clock),
               KOB99_DEBUG_OUTPUT="1", KOB99_USER_DIR=os.path.join(work, "user"), KOB99_EVENT_SCRIPT=path)
    started = time.monotonic()
    try:
        run = subprocess.run([os.path.abspath(args.program), "/ne"] + (["/nm"] if args.pad else []), cwd=work, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        sys.exit("keyboard-match: the match did not end within %d s" % args.timeout)
    output = run.stdout.decode(errors="replace")
    print("keyboard-match: the match took %.0f s" % (time.monotonic() - started))

    faults = []
    if run.returncode != 0:
        faults.append("the program ended with exit code %d" % run.returncode)
    score = road.FULL_TIME.search(output)
    if not score:
        faults.append("the match never reached full time: it waited on a key nobody pressed")
    else:
        v = [int(g) for g in score.groups()]
        for goals, behinds, points in (v[0:3], v[3:6]):
            if points != 6 * goals + behinds:
                faults.append("an illegal score: " + score.group(0))
        print("keyboard-match: " + score.group(0))
    for shot in sorted(e.split()[1] for _, e in events if e.startswith("screenshot")):
        try:
            rows = road.read_png(os.path.join(work, shot))[2]
        except (OSError, ValueError, zlib.error) as e:
            faults.append("%s: %s" % (shot, e))
            continue
        if road.colours(rows) < 8:
            faults.append("%s is blank" % shot)
    if faults:
        sys.stdout.write(output)
        for fault in faults:
            print("keyboard-match: " + fault)
        return 1
    print("keyboard-match: a whole match by %s, exit code 0" % ("game pad" if args.pad else "keyboard"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
