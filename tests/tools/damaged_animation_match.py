#!/usr/bin/env python3
"""A match on a copy of the data set with animations damaged, each a file
that, taken, would hold the match for good (matchrun would stand at its tick
cap, or its stall guard would finish the stoppages that wait on it): it must
be refused at load, with the file named and what is wrong in it, and
matchrun must fail, playing nothing.

    damaged_animation_match.py --matchrun M --data DATA --work DIR --case CASE

The cases:
  jog-ends-at-frame-32767  the jog's root ends at frame 32,767 (four bytes:
                           the root's last key time); no man plays it
  pickup-separate-ball     the running pick-up's separate-ball flag 0 -> 1
                           (one byte): a file the reader takes, whose row
                           meets the ball at the man's hands
  coin-toss-cut-to-one-frame  the field umpire's coin toss cut to its keys
                           at frames 0 and 1 on every track: a file the
                           reader takes, whose row fires the captains' gaze
                           at frame 79 and the coin's landing at 113
  pickup-and-backstep-travel-gone  the running pick-up's and the step
                           back's root travel zeroed: no running man's
                           pick-up is planned, and a set kick's taker sent
                           for the ball never takes it up
  travel-gone-but-the-gaits  every animation's root travel zeroed but the
                           gaits', the walks backwards' and the running
                           quarter turn's, whose travel the load asks for
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys

END_AT_FRAME_32767 = 32767 * 50000


def copy_data_set(data, copy):
    """The data set's folders made again in copy, each file a symbolic link
    to the build's own: no byte of the build's data set is changed, and
    none of its files gains a name (the kit leaves a file with other names
    as it is, and would no longer write it)."""
    shutil.rmtree(copy, ignore_errors=True)
    for folder, _, files in os.walk(data):
        into = os.path.join(copy, os.path.relpath(folder, data))
        os.makedirs(into, exist_ok=True)
        for name in files:
            os.symlink(os.path.abspath(os.path.join(folder, name)), os.path.join(into, name))


def root_end_damaged(animation):
    """The animation with its root's last position key moved to frame 32,767."""
    tracks = animation[0]
    counts = [struct.unpack_from("<II", animation, 5 + 16 * t) for t in range(tracks)]
    rotations = sum(rot for rot, _ in counts)
    root_positions = counts[0][1]
    if root_positions == 0:
        sys.exit("the animation's root has no position keys")
    last = 5 + 16 * tracks + 20 * rotations + 16 * (root_positions - 1)
    damaged = bytearray(animation)
    struct.pack_into("<I", damaged, last, END_AT_FRAME_32767)
    return bytes(damaged)


def separate_ball_set(animation):
    """The animation with its separate-ball flag (byte 4) 1."""
    if animation[4] != 0:
        sys.exit("the animation's separate-ball flag is already set")
    damaged = bytearray(animation)
    damaged[4] = 1
    return bytes(damaged)


def travel_gone(animation):
    """The animation with the x and z of every root position key 0: the
    root carries the man nowhere."""
    tracks = animation[0]
    counts = [struct.unpack_from("<II", animation, 5 + 16 * t) for t in range(tracks)]
    at = 5 + 16 * tracks + 20 * sum(rot for rot, _ in counts)
    damaged = bytearray(animation)
    for k in range(counts[0][1]):
        struct.pack_into("<f", damaged, at + 16 * k + 4, 0.0)
        struct.pack_into("<f", damaged, at + 16 * k + 12, 0.0)
    return bytes(damaged)


def cut_to_one_frame(animation):
    """The animation with only its keys at frames 0 and 1, on every track."""
    tracks = animation[0]
    counts = [struct.unpack_from("<II", animation, 5 + 16 * t) for t in range(tracks)]
    at = 5 + 16 * tracks
    rotations, positions = [], []
    for t in range(tracks):
        rotations.append([animation[at + 20 * k:at + 20 * k + 20] for k in range(counts[t][0])])
        at += 20 * counts[t][0]
    for t in range(tracks):
        positions.append([animation[at + 16 * k:at + 16 * k + 16] for k in range(counts[t][1])])
        at += 16 * counts[t][1]
    def kept(keys):
        return [key for key in keys if struct.unpack_from("<I", key)[0] <= 50000]
    rotations = [kept(keys) for keys in rotations]
    positions = [kept(keys) for keys in positions]
    damaged = bytearray(animation[:5])
    for t in range(tracks):
        damaged += struct.pack("<II", len(rotations[t]), len(positions[t])) + animation[5 + 16 * t + 8:5 + 16 * t + 16]
    for keys in rotations + positions:
        damaged += b"".join(keys)
    return bytes(damaged)


# The gaits and the walks backwards.
GAITS = {"L_walk_nb.paf", "L_jog_nb.paf", "L_run_nb.paf", "L_sprint_nb.paf", "L_walk_wb.paf", "L_jog_wb.paf",
         "L_run_wb.paf", "L_sprint_wb.paf", "L_walk3.paf", "L_walk3b.paf", "L_walkback.paf"}
# The files whose travel the load asks for before the running pick-up's: the
# gaits, the walks backwards and the running quarter turn (its left one the
# right one's file mirrored).
CARRY_THEIR_MAN = GAITS | {"L_turn5_right.paf"}

# Each case: the files it damages (their names, or a test of a name), its
# damage, the file refused, and what the refusal says after the file's name
# and where it was read.
CASES = {
    "jog-ends-at-frame-32767": (
        ["L_jog_nb.paf"], root_end_damaged, "L_jog_nb.paf",
        r"track 0's position key [0-9]+ is at 1638350000 microseconds, past the last frame an animation can have"),
    "pickup-separate-ball": (
        ["L_pickup2.paf"], separate_ball_set, "L_pickup2.paf",
        re.escape("the header's separate-ball flag (byte 4) is set, and row 241 (RUNNING_PICKUP) meets the ball "
                  "at his hands")),
    "coin-toss-cut-to-one-frame": (
        ["L_ump_ct.paf"], cut_to_one_frame, "L_ump_ct.paf",
        re.escape("the animation lasts 1 frame (its root's last key at 50000 microseconds), and row 165 "
                  "(FIELD_JUDGE_COIN_TOSS) fires event 43, the captains' gaze, at frame 79")),
    "pickup-and-backstep-travel-gone": (
        ["L_pickup2.paf", "L_backstep.paf"], travel_gone, "L_pickup2.paf",
        re.escape("its root carries the man 0 model units over the ground up to frame 10 (0 across, 0 ahead), "
                  "0 a frame, and row 241 (RUNNING_PICKUP) is planned for a running man")),
    "travel-gone-but-the-gaits": (
        lambda name: name not in CARRY_THEIR_MAN, travel_gone, "L_pickup2.paf",
        re.escape("its root carries the man 0 model units over the ground up to frame 10 (0 across, 0 ahead), "
                  "0 a frame, and row 241 (RUNNING_PICKUP) is planned for a running man")),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--matchrun", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    files, damage, file, why = CASES[args.case]

    copy = os.path.join(args.work, "data")
    copy_data_set(args.data, copy)
    animations = os.path.join(copy, "3d display", "pafs")
    damaged_names = sorted(name for name in os.listdir(animations)
                           if name.endswith(".paf") and (name in files if isinstance(files, list) else files(name)))
    if isinstance(files, list) and damaged_names != sorted(files):
        sys.exit("the data set has no " + ", ".join(sorted(set(files) - set(damaged_names))))
    for name in damaged_names:
        target = os.path.join(animations, name)
        with open(target, "rb") as f:
            damaged = damage(f.read())
        os.unlink(target)  # a link to the build's own file: a file of its own instead
        with open(target, "wb") as f:
            f.write(damaged)
    target = os.path.join(animations, file)

    env = dict(os.environ, KOB99_DATA_DIR=copy)
    run = subprocess.run([args.matchrun, "--states", "1"], env=env, capture_output=True, text=True, timeout=600)
    said = run.stdout + run.stderr
    print(said)
    # Where it was read is quoted, as every path a message gives (the work
    # folder holds no quote mark, backslash or control byte to be escaped).
    named = re.escape("3d display\\pafs\\" + file + ' ("' + target + '"): ')
    if run.returncode == 0:
        sys.exit("matchrun ended with exit code 0 on a data set it cannot play")
    if not re.search(named + why, said):
        sys.exit("matchrun did not name the file and what is wrong in it")
    if re.search(r"^tick +[0-9]+ state ", said, re.MULTILINE):
        sys.exit("matchrun played a match on an animation it cannot play")
    print("refused at load, exit code", run.returncode)


if __name__ == "__main__":
    main()
