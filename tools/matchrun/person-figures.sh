#!/bin/sh
# The playing person's figures of doc/match-statistics.md, taken again: a
# hundred matches at the demo's settings and a hundred under --vary, at home
# and away, each beside the computer in his place (--twins), and the demo's
# at home once more with his man kept. At most three matchruns at a time;
# each run's whole printout goes to its own file in the folder given.
#
#   tools/matchrun/person-figures.sh [matchrun] [folder]
#
# (build/release/tools/matchrun/matchrun and build/person-figures by default).
set -eu
matchrun=${1:-build/release/tools/matchrun/matchrun}
out=${2:-build/person-figures}
mkdir -p "$out"
demo="--weather 3 --time-of-day 0 --variant 0 --toss -1"
seeds="7400000 4"

run() {
    name=$1
    shift
    echo "$matchrun $* > $out/$name.txt"
    "$matchrun" "$@" > "$out/$name.txt" 2>&1 || echo "$name: matchrun exited $?" >&2
}

run demo-home --soak 100 --person-plays --person-side home --twins $demo $seeds &
run demo-away --soak 100 --person-plays --person-side away --twins $demo $seeds &
run demo-home-keeps-his-man --soak 100 --person-plays --person-side home --person-keeps-his-man $demo $seeds &
wait
run vary-home --soak 100 --person-plays --person-side home --twins --vary $seeds &
run vary-away --soak 100 --person-plays --person-side away --twins --vary $seeds &
wait
# The lines the tables are read from.
for f in "$out"/*.txt; do
    echo "== $f"
    grep -E '^(his team|the computer in his place)|reached full time' "$f"
done
