#!/usr/bin/env python3
"""Plays a whole demo match by keyboard in the real program, as a person would.

The game says on its standard error what its screen shows (KOB99_DEBUG_OUTPUT:
each screen as it comes up, each banner of the match), and this person
answers it through the event script, which the game follows as it grows:

- the controller screen: the keyboard moved to the home team, then Play;
- each banner that asks the home team's person for a press: the press it
  names (the toss's call and end, each set-up, option and throw-in, the
  kick-out's plan, receiver, strength bar and run out, the set kicks and
  marks, and the run, an arrow held, that plays on from a mark), again
  while the banner still asks;
- open play: a round of the arrows and Z, X and C;
- once, a pause with Escape and a resume;
- the results screen after full time, and the window's close.

The run passes when the program ends with exit code 0, the match reached full
time with a legal score, a banner asked the person for a press and was
answered, the pause menu came, and no screenshot is blank. A press that
leaves a screen (Play, the pause's Escape, the resume) that brings no next
screen within two minutes was not taken: the run stops there and fails,
naming it.

    tools/keyboard-match.py --program build/release/kob99 --work /tmp/keys

With --pad the same match is played by a person with a game pad and the
mouse, started without the intro movie (Esc, the keyboard's, skips it): the
pad's stick moves it to the home team, the mouse clicks Play, the banners'
buttons are the pad's and the round is the stick's four ways and buttons 1
to 3 (the script's pad). There is no pause: a pad has no button for the
pause menu.
"""
import argparse
import importlib.util
import os
import re
import select
import shutil
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("demo_road", os.path.join(HERE, "demo-road.py"))
road = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(road)

# The person's answer to each banner that asks him for a press, by its words
# (the keyboard's and the pad's): his presses, each after so many of the
# game's milliseconds. The first row whose words the banner holds answers.
# A banner still asking after RETRY_S is answered again, by the next answer
# of its row when it has more (a mark: kick, else handball, else run on).
# A name ending in "~" is held for HOLD milliseconds (played on from a mark,
# a run of 4 m plays on: a tap only stands the man there).
REACT = 300
HOLD = 1500
PROMPTS = [
    (r"up or down, then", [[(REACT, "Up"), (REACT + 400, "X")]]),           # the toss's call, set-ups, options, throw-ins
    (r"left or right, then", [[(REACT, "Right"), (REACT + 400, "X")]]),     # the toss's end, the kick-out's plan
    (r"to ready the kick|starts the strength bar|picks the man|run it out", [[(REACT, "X")]]),
    (r"sets its strength", [[(REACT + 600, "X")]]),                         # the bar some way full
    (r"Z to kick|button 1 to kick", [[(REACT, "Z"), (REACT + 800, "Z")]]),  # the meter: started, then set
    (r"kicks to goal or a man", [[(REACT, "Z")], [(REACT, "X")], [(REACT, "Up")]]),
    (r"Time is up - ", [[(REACT, "Z")]]),                                   # his mark at time up
    (r"hold an arrow key to run|hold the stick to run|run on", [[(REACT, "Up~")]]),  # played on: the run
    (r"when the bars fill|wait while your men", []),                        # the kick goes by itself; nothing to press
]
RETRY_S = 3.0
# Open play, while no banner asks: a key of the round every ROUND_S.
ROUND = ["Up", "X", "Left", "X", "Z", "Down", "X", "Right", "Z", "C"]
ROUND_S = 0.1
# The pause: after so many keys of the round, one tap of Escape (the match
# keeps it through a camera cut or a fade until it can open the menu).
PAUSE_AFTER = 200

CONTROLLERS = "controller_setup"  # the controller screen, by its picture
PAUSE_MENU = "demosplash"
# A press that leaves a screen must bring the next within this many seconds
# (the match's loading on a loaded machine, a camera cut or a fade before
# the pause menu); else the game did not take it, and the run fails saying so.
SCREEN_LIMIT_S = 120

# The pad: the stick pushed and let go, buttons 0 to 2 the game's buttons 1
# to 3 (Z, X and C).
PAD_WAYS = {"Up": "0 -32767", "Down": "0 32767", "Left": "-32768 0", "Right": "32767 0"}
PAD_BUTTONS = {"Z": 0, "X": 1, "C": 2}
PLAY_ICON = (110, 450)  # the controller screen's Play, in its 640 x 480 window


def press(name, t, pad):
    """The script's lines of one press at t (held HOLD ms when the name ends in "~")."""
    held = name.endswith("~")
    name = name.rstrip("~")
    if not pad:
        if held:
            return ["%d keydown %s" % (t, name), "%d keyup %s" % (t + HOLD, name)]
        return ["%d key %s" % (t, name)]
    if name in PAD_WAYS:
        return ["%d pad stick %s" % (t, PAD_WAYS[name]), "%d pad stick 0 0" % (t + (HOLD if held else 150))]
    return ["%d pad press %d" % (t, PAD_BUTTONS[name])]


def first_lines(pad):
    """The script the game starts with; the rest is added as it plays."""
    if pad:
        return ["0 pad stick 0 0", "0 follow"]  # the pad plugged in from the start
    return ["0 wait frames 1", "500 key Escape", "500 follow"]  # the intro movie skipped once it shows


class Person:
    def __init__(self, script, pad):
        self.script = script
        self.pad = pad
        self.output = []
        self.screens = []
        self.answered = 0
        self.prompt = None          # the banner's words that ask, and since when and how often answered
        self.prompt_since = 0.0
        self.prompt_tries = 0
        self.match_on = False
        self.full_time = False
        self.round = 0
        self.last_round = 0.0
        self.pause = "due" if not pad else "none"  # then asked, resuming, done
        self.shots = []
        self.expected = None  # (the screen a press must bring, by when, the fault if it does not)
        self.fault = None

    def add(self, lines):
        with open(self.script, "a") as f:
            f.write("".join(line + "\n" for line in lines))

    def presses(self, answer):
        lines = []
        for t, name in answer:
            lines += press(name, t, self.pad)
        self.add(lines)

    def expect(self, screen, now, fault):
        self.expected = (screen, now + SCREEN_LIMIT_S, fault)

    def shot(self, t, name):
        self.shots.append(name)
        return "%d screenshot %s" % (t, name)

    def answer(self, now):
        for words, answers in PROMPTS:
            if re.search(words, self.prompt):
                if answers:
                    self.presses(answers[min(self.prompt_tries, len(answers) - 1)])
                    self.answered += self.prompt_tries == 0
                self.prompt_tries += 1
                self.prompt_since = now
                return
        self.prompt = None  # a banner that asks nothing: a free kick, a goal, the quarter's end

    def heard(self, line, now):
        self.output.append(line)
        if line.startswith("screen: "):
            screen = line[len("screen: "):]
            self.screens.append(screen)
            if self.expected and self.expected[0] == screen:
                self.expected = None
            if screen == CONTROLLERS and not self.match_on and not self.full_time and self.screens.count(CONTROLLERS) == 1:
                # Left twice, as a person whose first press the screen let
                # pass (its icon still gliding in) presses again: a second
                # Left finds the device at home already and does nothing.
                moves = press("Left", 500, self.pad) + press("Left", 1500, self.pad)
                if self.pad:
                    x, y = PLAY_ICON
                    self.add(moves + [self.shot(2500, "1-controllers.png"),
                             "3500 mousemove %d %d" % (x, y), "3600 mousedown left", "3700 mouseup left"])
                else:
                    self.add(moves + [self.shot(2500, "1-controllers.png")] + press("Return", 3500, False))
                self.expect("match", now, "the controller screen did not take Play: no match came")
            elif screen == "match":
                self.match_on = True
                if self.pause == "resuming":
                    self.pause = "done"
                    self.add([self.shot(3000, "3-resumed.png")])
            elif self.match_on and screen == PAUSE_MENU and self.pause in ("asked", "resuming"):
                self.pause = "resuming"
                self.add([self.shot(1000, "2-paused.png")] + press("Escape", 2000, False))
                self.expect("match", now, "the pause menu did not take Escape: the match did not resume")
            elif self.full_time and screen != "match":
                self.add([self.shot(1000, "4-results.png"), "2000 close"])
                self.match_on = False
        elif line.startswith("banner: "):
            self.prompt = line[len("banner: "):]
            self.prompt_tries = 0
            self.answer(now)
        elif line == "banner down":
            self.prompt = None
        elif road.FULL_TIME.search(line):
            self.full_time = True
            self.match_on = False
            self.prompt = None

    def tick(self, now):
        """Between the game's words: a press the game did not take, a banner
        still asking, open play, the pause."""
        if self.expected and now > self.expected[1]:
            self.fault = "%s within %d s (the last screen: %s)" % (
                self.expected[2], SCREEN_LIMIT_S, self.screens[-1] if self.screens else "none")
            return
        if not self.match_on:
            return
        if self.prompt is not None:
            if now - self.prompt_since >= RETRY_S:
                self.answer(now)
            return
        if now - self.last_round < ROUND_S or self.pause in ("asked", "resuming"):
            return
        self.last_round = now
        if self.pause == "due" and self.round >= PAUSE_AFTER:
            self.pause = "asked"
            self.add(press("Escape", 0, False))
            self.expect(PAUSE_MENU, now, "the match did not take Escape: no pause menu came")
            return
        self.presses([(0, ROUND[self.round % len(ROUND)])])
        self.round += 1


def main():
    top = os.path.dirname(HERE)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(top, "build", "release", "kob99"))
    parser.add_argument("--work", default=os.path.join(top, "build", "keyboard-match"),
                        help="a directory for the run (emptied first)")
    parser.add_argument("--fast-clock", type=int, default=10, help="KOB99_FAST_CLOCK (1 to 100, 1 the real rate)")
    parser.add_argument("--timeout", type=int, default=1800, help="seconds before the run is given up")
    parser.add_argument("--pad", action="store_true", help="play with the script's game pad and the mouse")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "keys.txt")
    with open(script, "w") as f:
        f.write("".join(line + "\n" for line in first_lines(args.pad)))
    person = Person(script, args.pad)
    env = dict(os.environ)
    # The known start: the same toss and the same match at every run.
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", KOB99_FAST_CLOCK=str(args.fast_clock),
               KOB99_RAND_SEED="1", KOB99_DEBUG_OUTPUT="1", KOB99_USER_DIR=os.path.join(work, "user"),
               KOB99_EVENT_SCRIPT=script)
    started = time.monotonic()
    game = subprocess.Popen([os.path.abspath(args.program), "/ne"] + (["/nm"] if args.pad else []), cwd=work,
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    unended = b""
    timed_out = False
    while True:
        now = time.monotonic()
        if now - started > args.timeout and not timed_out:
            game.kill()
            timed_out = True
        if person.fault and game.poll() is None:
            game.kill()
        ready = select.select([game.stdout], [], [], 0.05)[0]
        if ready:
            chunk = os.read(game.stdout.fileno(), 65536)
            if not chunk:
                break
            unended += chunk
            *lines, unended = unended.split(b"\n")
            for line in lines:
                person.heard(line.decode(errors="replace"), time.monotonic())
        person.tick(time.monotonic())
    code = game.wait()
    output = "\n".join(person.output + [unended.decode(errors="replace")])
    with open(os.path.join(work, "output.txt"), "w") as f:
        f.write(output + "\n")
    print("keyboard-match: the match took %.0f s, %d banners answered" % (time.monotonic() - started, person.answered))

    faults = []
    if person.fault:
        faults.append(person.fault)
    if timed_out:
        faults.append("the run did not end within %d s" % args.timeout)
    if code != 0:
        faults.append("the program ended with exit code %d" % code)
    score = road.FULL_TIME.search(output)
    if not score:
        faults.append("the match never reached full time")
    else:
        v = [int(g) for g in score.groups()]
        for goals, behinds, points in (v[0:3], v[3:6]):
            if points != 6 * goals + behinds:
                faults.append("an illegal score: " + score.group(0))
        print("keyboard-match: " + score.group(0))
    if person.answered == 0:
        faults.append("no banner asked the person for a press: he never played for the home team")
    if person.pause not in ("done", "none"):
        faults.append("the pause menu never came")
    for shot in sorted(person.shots):
        try:
            rows = road.read_png(os.path.join(work, shot))[2]
        except (OSError, ValueError, zlib.error) as e:
            faults.append("%s: %s" % (shot, e))
            continue
        if road.colours(rows) < 8:
            faults.append("%s is blank" % shot)
    if "4-results.png" not in person.shots:
        faults.append("the results screen never came")
    if faults:
        sys.stdout.write(output + "\n")
        for fault in faults:
            print("keyboard-match: " + fault)
        return 1
    print("keyboard-match: a whole match by %s, exit code 0" % ("game pad" if args.pad else "keyboard"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
