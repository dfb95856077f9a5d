#!/usr/bin/env python3
"""A match on a copy of the data set whose jog animation ends at frame 32,767
(a change of four bytes: the root's last key time). Such a file once loaded,
and the match stood at matchrun's tick cap; it must be refused at load, with
the file, the track and the key named, and matchrun must fail.

    damaged_animation_match.py --matchrun M --data DATA --work DIR
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys

ANIMATION = os.path.join("3d display", "pafs", "L_jog_nb.paf")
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
        sys.exit("the root of " + ANIMATION + " has no position keys")
    last = 5 + 16 * tracks + 20 * rotations + 16 * (root_positions - 1)
    damaged = bytearray(animation)
    struct.pack_into("<I", damaged, last, END_AT_FRAME_32767)
    return bytes(damaged)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--matchrun", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    copy = os.path.join(args.work, "data")
    copy_data_set(args.data, copy)
    target = os.path.join(copy, ANIMATION)
    with open(target, "rb") as f:
        damaged = root_end_damaged(f.read())
    os.unlink(target)  # a link to the build's own file: a file of its own instead
    with open(target, "wb") as f:
        f.write(damaged)

    env = dict(os.environ, KOB99_DATA_DIR=copy)
    run = subprocess.run([args.matchrun, "--states", "1"], env=env, capture_output=True, text=True, timeout=600)
    said = run.stdout + run.stderr
    print(said)
    named = re.escape("3d display\\pafs\\L_jog_nb.paf (" + target + "): ")
    why = r"track 0's position key [0-9]+ is at 1638350000 microseconds, past the last frame an animation can have"
    if run.returncode == 0:
        sys.exit("matchrun ended with exit code 0 on a data set it cannot play")
    if not re.search(named + why, said):
        sys.exit("matchrun did not name the file, the track and the key")
    if re.search(r"^tick +[0-9]+ state ", said, re.MULTILINE):
        sys.exit("matchrun played a match on an animation it cannot play")
    print("refused at load, exit code", run.returncode)


if __name__ == "__main__":
    main()
