#!/bin/bash
# Runs keldo on one data set with --threads 1 and --threads 2, alternately, ROUNDS times each
# (default 3), each run under /usr/bin/time -v; prints the load average before each run, its
# wall, user and system time and peak memory, and checks with cmp that every run wrote the
# same four files as the first.
#
#   bench/threads.sh <keldo> <mode> <source> [<reference file> <root file>]
#
# The arguments after the program are keldo's own (relative paths are taken from the current
# folder). Each run writes into its own temporary folder, removed at the end.
set -eu
if [ $# -ne 3 ] && [ $# -ne 5 ]; then
    echo "usage: $0 <keldo> <mode> <source> [<reference file> <root file>]" >&2
    exit 2
fi
keldo=$(realpath "$1")
mode=$2
shift 2
paths=()
for path in "$@"; do paths+=("$(realpath "$path")"); done
work=$(mktemp -d /tmp/keldo-threads-XXXXXX)
trap 'rm -rf "$work"' EXIT
files="KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt"
printf '%-8s %-8s %8s %8s %8s %9s  %s\n' threads round "wall s" "user s" "sys s" "peak MiB" "load average"
for round in $(seq "${ROUNDS:-3}"); do
    for threads in 1 2; do
        out=$work/$threads-$round
        mkdir -p "$out"
        load=$(cut -d' ' -f1-3 /proc/loadavg)
        /usr/bin/time -v -o "$out.time" "$keldo" -q --threads "$threads" -o "$out" "$mode" "${paths[@]}" </dev/null >/dev/null
        awk -v t="$threads" -v r="$round" -v load="$load" -F': ' '
            /Elapsed/ { n = split($2, p, ":"); wall = p[n] + (n > 1 ? 60 * p[n - 1] : 0) }
            /User time/ { user = $2 } /System time/ { sys = $2 } /Maximum resident/ { peak = $2 / 1024 }
            END { printf "%-8s %-8s %8.2f %8.2f %8.2f %9.1f  %s\n", t, r, wall, user, sys, peak, load }' "$out.time"
        for f in $files; do cmp "$work/1-1/$f" "$out/$f"; done
    done
done
echo "every run wrote the same four files"
