#!/usr/bin/env python3
"""Plays the demo road in the real program without a person, and checks it.

The game runs headless (or under a virtual X server with --xvfb), on its fast
clock, driven by a script of timed key presses: the intro movie skipped, the
controller screen, a whole match of the computer against itself with an
instant replay, the results screen, again, a second match left through the
pause menu's Exit Demo. A screenshot is taken at each stop, and of the first
match's play every few seconds, of which the one of open play is kept.

The run passes when the program ends with exit code 0, the settings file was
written, the match ended with a legal score (six points a goal, one a
behind) and no screenshot is missing or blank. With --pictures DIR the
screenshots are also written there at half size, for the README, with the
frame matchshot (beside the program, in tools/matchshot/) draws on the 8-bit
software path, at its own size.

    tools/demo-road.py --program build/release/kob99 --work /tmp/road --xvfb \\
        --pictures doc/road
"""
import argparse
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

# The road in the game's own milliseconds after its first frame (the fast
# clock keeps them in step with the frames, not with the machine's speed).
# A demo match takes 300 to 430 seconds of play after a minute of line-up
# and toss, so the results screen is waited for at 560 s; it waits for a key.
#
# Every key a screen or the match waits on is a quick tap, down and up at
# once as a person's quick finger gives it, and must be heard the first time:
# a tap lost anywhere leaves the road stuck and the run fails. The match takes
# Escape only when no camera cut or screen transition is under way, and keeps
# a tap until then, so one tap opens the second match's pause menu (on
# "Resume GAme": Down steps to "Exit Demo", Return leaves). The instant
# replay's R is held a while (the replay runs while it is down).
#
# The picture of play is chosen from a screenshot every few seconds of the
# first match (see choose_play_shot): the one with the most men standing
# clear on the grass, which is open play with both teams in view rather than
# a stoppage, a line close up or the stands.
LOADING_SHOTS = (15300, 18300, 40)   # from, to, every: the loading picture is among them
PLAY_SHOTS = (120000, 297000, 4000)  # from, to, every: before the instant replay
PAUSE_AT = 640000                    # the second match's Escape
# The pause menu comes after the match's own screen fades, which count
# frames: on the fast clock's longest frames (150 ms of the game's time, a
# loaded machine's or the fastest clock's) they take seconds. It is looked
# for in a screenshot every half second before Down is pressed.
PAUSE_SHOTS = (PAUSE_AT + 2500, PAUSE_AT + 7000, 500)
#
# Where the road counts on a screen being up, the script waits for it (the
# game says each screen as it comes): on a machine so loaded that it is not
# yet, the rest of the road waits with it; where it is, as it always is at
# these times, the wait ends at once and changes nothing. A press that
# leaves a menu and is not taken leaves the road on that menu: a menu (any
# screen but the match) that stands STUCK_S seconds ends the run, naming it.
ROAD = [
    (500, "key Escape"),                   # the intro movie
    (10000, "wait screen controller_setup"),
    (10000, "screenshot 1-controllers.png"),
    (15000, "key Return"),                 # Play: both teams to the computer
    (100000, "wait screen match"),
    (300000, "keydown R"),                 # the instant replay
    (306000, "keyup R"),
    (309000, "screenshot 4-replay.png"),
    (311000, "key Escape"),                # and back to the match
    (560000, "wait screen results"),
    (560000, "screenshot 5-results.png"),
    (560500, "key Escape"),                # leave the results: play again?
    (561000, "wait screen message box"),
    (562000, "key Right"),                 # Yes
    (563000, "key Return"),
    (570000, "wait screen controller_setup"),
    (570000, "screenshot 6-again.png"),    # the controller screen again
    (572000, "key Return"),
    (PAUSE_AT, "wait screen match"),
    (PAUSE_AT, "key Escape"),              # the pause menu of the second match
    (PAUSE_AT + 7500, "wait screen demosplash"),
    (PAUSE_AT + 7500, "key Down"),         # from Resume GAme
    (PAUSE_AT + 8500, "key Return"),       # Exit Demo
]
ROAD += [(t, "screenshot 2-loading-%03d.png" % t) for t in range(*LOADING_SHOTS)]
ROAD += [(t, "screenshot 3-play-%03d.png" % (t // 1000)) for t in range(*PLAY_SHOTS)]
ROAD += [(t, "screenshot 7-splash-%02d.png" % i) for i, t in enumerate(range(*PAUSE_SHOTS))]
ROAD.sort(key=lambda e: e[0])

# The pictures a chosen screenshot must look like (mean difference of the
# sampled colour values at most PICTURE_LIKENESS).
LOADING_PICTURE = "game_gfx/hardware/KOB Loading Screen.tga"
PAUSE_PICTURE = "front_en/front_end_gfx/menu_screens/hw/demosplash.tga"
PICTURE_LIKENESS = 12
# The fewest men the picture of play must show, and the most of it that
# may be other than grass.
MEN_IN_PLAY = 8
NOT_GRASS = 0.12

STUCK_S = 300

FULL_TIME = re.compile(r"Full time: (\d+)\.(\d+) \((\d+)\) - (\d+)\.(\d+) \((\d+)\)")


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError("not an 8-bit RGB picture")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride if kind else 0):
            a = row[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def read_bmp(path):
    """(width, height, rows of RGB bytes, top row first) of an uncompressed
    8-bit BMP with its palette, as matchshot --software writes it."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a BMP file")
    offset, = struct.unpack("<I", data[10:14])
    header, width, height, planes, depth, compression = struct.unpack("<IiiHHI", data[14:34])
    used, = struct.unpack("<I", data[46:50])
    if depth != 8 or compression != 0 or width <= 0 or height == 0:
        raise ValueError("not an uncompressed 8-bit picture")
    colours = used or 256
    table = data[14 + header:14 + header + 4 * colours]
    palette = [bytes((table[4 * i + 2], table[4 * i + 1], table[4 * i])) for i in range(len(table) // 4)]
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        line = data[offset + y * stride:offset + y * stride + width]
        if len(line) < width or max(line) >= len(palette):
            raise ValueError("a picture cut short or a colour past its palette")
        rows.append(b"".join(palette[i] for i in line))
    if height > 0:  # stored bottom row first
        rows.reverse()
    return width, abs(height), rows


def software_picture(program, data, work, pictures, faults):
    """The 8-bit software renderer's frame of the README, drawn by matchshot
    beside the program: seed 1, 4,000 ticks in, the low camera behind play."""
    matchshot = os.path.join(os.path.dirname(program), "tools", "matchshot", "matchshot")
    frame = os.path.join(work, "software.bmp")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", KOB99_DATA_DIR=data)
    try:
        run = subprocess.run([matchshot, "--software", frame, "4000", "1", "0"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as e:
        faults.append("matchshot --software: %s" % e)
        return
    if run.returncode != 0:
        faults.append("matchshot --software ended with exit code %d: %s"
                      % (run.returncode, run.stdout.decode(errors="replace").strip()))
        return
    try:
        width, height, rows = read_bmp(frame)
    except (OSError, ValueError) as e:
        faults.append("software.bmp: %s" % e)
        return
    if colours(rows) < 8:
        faults.append("the software renderer's frame is blank")
    else:
        os.makedirs(pictures, exist_ok=True)
        write_png(os.path.join(pictures, "8-software.png"), width, height, rows)


def read_tga(path):
    """(width, height, rows of RGB bytes, top row first) of an uncompressed
    24- or 32-bit TGA, as the kit writes them."""
    with open(path, "rb") as f:
        data = f.read()
    id_length, _, kind = data[0], data[1], data[2]
    width, height, depth, descriptor = struct.unpack("<HHBB", data[12:18])
    if kind != 2 or depth not in (24, 32):
        raise ValueError("not an uncompressed true-colour TGA")
    size = depth // 8
    pos = 18 + id_length
    rows = []
    for y in range(height):
        line = data[pos + y * width * size:pos + (y + 1) * width * size]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::size], line[1::size], line[0::size]
        rows.append(bytes(rgb))
    if not descriptor & 0x20:
        rows.reverse()
    return width, height, rows


def difference(a, b):
    """The mean difference of two same-sized pictures' colour values, sampled
    on a grid; None when their sizes differ."""
    if (a[0], a[1]) != (b[0], b[1]):
        return None
    total = count = 0
    for y in range(0, a[1], 8):
        ra, rb = a[2][y], b[2][y]
        for i in range(0, a[0] * 3, 24):
            total += abs(ra[i] - rb[i]) + abs(ra[i + 1] - rb[i + 1]) + abs(ra[i + 2] - rb[i + 2])
            count += 3
    return total / count


def keep_shot(work, names, best):
    """Keeps the screenshot best under the first name's stem; removes the
    rest of names."""
    written = [n for n in names if os.path.isfile(os.path.join(work, n))]
    target = re.sub(r"-\d+\.png$", ".png", names[0])
    for name in written:
        if name != best:
            os.remove(os.path.join(work, name))
    if best:
        os.replace(os.path.join(work, best), os.path.join(work, target))
        print("demo-road: %s is %s, of %d taken" % (target, best, len(written)))


def choose_shot(work, names, picture, what, faults):
    """Keeps, of the screenshots that were written, the one most like the
    picture under the first name's stem; removes the rest."""
    written = [n for n in names if os.path.isfile(os.path.join(work, n))]
    best, best_difference = None, None
    try:
        wanted = read_tga(picture)
    except (OSError, ValueError, struct.error) as e:
        faults.append("%s: %s" % (picture, e))
        wanted = None
    for name in written:
        if wanted is None:
            break
        try:
            d = difference(read_png(os.path.join(work, name)), wanted)
        except (OSError, ValueError, zlib.error):
            continue
        if d is not None and (best_difference is None or d < best_difference):
            best, best_difference = name, d
    if best is None or best_difference > PICTURE_LIKENESS:
        faults.append("no screenshot shows %s (%d taken%s)" % (
            what, len(written), "" if best is None else ", the nearest %s by %.1f" % (best, best_difference)))
    keep_shot(work, names, best)


def men_in_view(width, height, rows):
    """How many men stand clear on the grass: the small patches of colour
    that is not grass, in the picture between the score panel and the
    bottom bars. None when much of the picture is not grass: the stands
    (their crowd breaks into patches of its own), or a goal square or the
    centre close up."""
    top, bottom = height // 10, height - height // 10

    def grass(x, y):
        row, i = rows[y], x * 3
        return row[i + 1] >= row[i] and row[i + 1] > row[i + 2]

    samples = [(x, y) for y in range(top, bottom, 2) for x in range(0, width, 2)]
    if sum(not grass(x, y) for x, y in samples) > NOT_GRASS * len(samples):
        return None
    seen = bytearray(width * height)
    count = 0
    for y in range(top, bottom):
        for x in range(width):
            if seen[y * width + x] or grass(x, y):
                continue
            # The patch of touching pixels that are not grass: a man is a
            # few dozen at half size; lines, the centre and a crowd more.
            seen[y * width + x] = 1
            stack, size = [(x, y)], 0
            while stack:
                cx, cy = stack.pop()
                size += 1
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < width and top <= ny < bottom and not seen[ny * width + nx] and not grass(nx, ny):
                        seen[ny * width + nx] = 1
                        stack.append((nx, ny))
            if 3 <= size <= 150:
                count += 1
    return count


def choose_play_shot(work, names, faults):
    """Keeps, of the screenshots of play, the one with the most men in
    view (MEN_IN_PLAY at least); removes the rest."""
    best, best_men = None, None
    for name in names:
        try:
            men = men_in_view(*half_size(*read_png(os.path.join(work, name))))
        except (OSError, ValueError, zlib.error):
            continue
        if men is not None and (best_men is None or men > best_men):
            best, best_men = name, men
    if best is None or best_men < MEN_IN_PLAY:
        faults.append("no screenshot shows open play (%s)" % (
            "none taken" if best is None else "at most %d men in view, in %s" % (best_men, best)))
    else:
        print("demo-road: %s shows %d men" % (best, best_men))
    keep_shot(work, names, best)


def colours(rows):
    seen = set()
    for row in rows[::4]:
        for i in range(0, len(row), 12):
            seen.add(row[i:i + 3])
    return len(seen)


def half_size(width, height, rows):
    out = []
    for y in range(0, height - 1, 2):
        a, b = rows[y], rows[y + 1]
        line = bytearray()
        for x in range(0, width - 1, 2):
            for c in range(3):
                i = x * 3 + c
                line.append((a[i] + a[i + 3] + b[i] + b[i + 3] + 2) // 4)
        out.append(bytes(line))
    return width // 2, height // 2, out


def play(command, work, env, timeout):
    """Plays the road: (exit code, all the game said, why it was stopped or
    None). It is stopped when it has not ended within timeout seconds, or
    when a menu has stood STUCK_S seconds (the press that leaves it was not
    taken), and with it everything it started (xvfb-run's server too)."""
    game = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    started = since = time.monotonic()
    said, unended, screen, stopped = [], b"", None, None
    while True:
        now = time.monotonic()
        if stopped is None:
            if now - started > timeout:
                stopped = "the road did not end within %d s" % timeout
            elif screen not in (None, "match") and now - since > STUCK_S:
                stopped = "the road stood %d s on the screen %s: the press that leaves it was not taken" % (
                    STUCK_S, screen)
            if stopped:
                try:
                    os.killpg(game.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        if select.select([game.stdout], [], [], 0.5)[0]:
            chunk = os.read(game.stdout.fileno(), 65536)
            if not chunk:
                break
            said.append(chunk)
            *lines, unended = (unended + chunk).split(b"\n")
            for line in lines:
                if line.startswith(b"screen: "):
                    screen, since = line[len(b"screen: "):].decode(errors="replace"), time.monotonic()
    return game.wait(), b"".join(said).decode(errors="replace"), stopped


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(top, "build", "release", "kob99"))
    parser.add_argument("--work", default=os.path.join(top, "build", "demo-road"),
                        help="a directory for the run (emptied first)")
    # Ten times: a frame of the match (some 20 ms of the dev build's work)
    # then moves the game its most, 150 ms, and the road takes the fewest
    # frames; a quick frame of a menu or a fade still moves it only a few
    # dozen, as the road's times were set for.
    parser.add_argument("--fast-clock", type=int, default=10, help="KOB99_FAST_CLOCK (1 to 100, 1 the real rate)")
    parser.add_argument("--xvfb", action="store_true", help="run under a virtual X server (xvfb-run)")
    parser.add_argument("--pictures", help="also write the screenshots at half size into this directory")
    parser.add_argument("--timeout", type=int, default=1200, help="seconds before the run is given up")
    args = parser.parse_args()

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "road.txt")
    with open(script, "w") as f:
        for t, event in ROAD:
            f.write("%d %s\n" % (t, event))

    env = dict(os.environ)
    # The known start: the same match, and the same pictures, at every run.
    env.update(SDL_AUDIODRIVER="dummy", KOB99_FAST_CLOCK=str(args.fast_clock), KOB99_DEBUG_OUTPUT="1",
               KOB99_RAND_SEED="1", KOB99_USER_DIR=os.path.join(work, "user"), KOB99_EVENT_SCRIPT=script)
    command = [os.path.abspath(args.program), "/ne"]
    if args.xvfb:
        if not shutil.which("xvfb-run"):
            sys.exit("demo-road: xvfb-run is missing (tools/install-deps.sh installs it)")
        env["SDL_VIDEODRIVER"] = "x11"
        command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24"] + command
    else:
        env["SDL_VIDEODRIVER"] = "offscreen"
    data = os.environ.get("KOB99_DATA_DIR") or os.path.join(os.path.dirname(command[-2]), "data")
    if not os.path.isdir(data):
        sys.exit("demo-road: no data beside %s and no KOB99_DATA_DIR" % command[-2])

    started = time.monotonic()
    code, output, stopped = play(command, work, env, args.timeout)
    if stopped:
        sys.stdout.write(output)
        sys.exit("demo-road: " + stopped)
    print("demo-road: the road took %.0f s" % (time.monotonic() - started))

    faults = []
    if code != 0:
        faults.append("the program ended with exit code %d" % code)
    if not os.path.isfile(os.path.join(work, "user", "settings.cfg")):
        faults.append("no settings.cfg was written")
    score = FULL_TIME.search(output)
    if not score:
        faults.append("no match reached full time")
    else:
        v = [int(g) for g in score.groups()]
        for goals, behinds, points in (v[0:3], v[3:6]):
            if points != 6 * goals + behinds:
                faults.append("an illegal score: " + score.group(0))
        print("demo-road: " + score.group(0))
    shots = [event.split()[1] for _, event in ROAD if event.startswith("screenshot")]
    for stem, picture, what in (("2-loading", LOADING_PICTURE, "the loading picture"),
                                ("7-splash", PAUSE_PICTURE, "the pause menu")):
        choose_shot(work, [s for s in shots if s.startswith(stem + "-")], os.path.join(data, picture), what, faults)
    choose_play_shot(work, [s for s in shots if s.startswith("3-play-")], faults)
    shots = sorted(set(re.sub(r"-\d+\.png$", ".png", s) for s in shots))
    for shot in shots:
        path = os.path.join(work, shot)
        try:
            width, height, rows = read_png(path)
        except (OSError, ValueError, zlib.error) as e:
            faults.append("%s: %s" % (shot, e))
            continue
        if colours(rows) < 8:
            faults.append("%s is blank" % shot)
        elif args.pictures:
            os.makedirs(args.pictures, exist_ok=True)
            write_png(os.path.join(args.pictures, shot), *half_size(width, height, rows))
    if args.pictures:
        software_picture(os.path.abspath(args.program), data, work, args.pictures, faults)
    if faults:
        sys.stdout.write(output)
        for fault in faults:
            print("demo-road: " + fault)
        return 1
    print("demo-road: the whole road, exit code 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
