#!/bin/bash
# Builds keldo in Release and runs it once on a data set under /usr/bin/time -v, in a fresh
# folder that keeps the four output files, the console output and the time report.
#
#   bench/run_whole.sh <mode> <source> [<reference file> <root file>]
#
# The arguments are keldo's own (relative paths are taken from the current folder).
# Environment: BUILD_DIR (default build-release in the repository), OUT_DIR (default a new
# temporary folder).
set -eu
if [ $# -ne 2 ] && [ $# -ne 4 ]; then
    echo "usage: $0 <mode> <source> [<reference file> <root file>]" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-release}
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDO_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target keldo >/dev/null

mode=$1
shift
paths=()
for path in "$@"; do
    case "$path" in /*) paths+=("$path") ;; *) paths+=("$PWD/$path") ;; esac
done
out=${OUT_DIR:-$(mktemp -d /tmp/keldo-run-XXXXXX)}
mkdir -p "$out"
cd "$out"
/usr/bin/time -v -o time.txt "$build/keldo" "$mode" "${paths[@]}" </dev/null >console.txt
grep -E "Elapsed|User time|System time|Maximum resident" time.txt
ls -l KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt
echo "output in $out"
