#!/usr/bin/env bash
# For every input keldo accepts, the tree file it writes must read back through keldo-tree
# into the same four files byte for byte. Runs keldo on each file of the shared edge cases
# (as the samples, with the bundled rCRS and RSRS) and on the bundled example, then keldo-tree
# on the tree file written, and compares. Usage:
#   bench/round_trip_inputs.sh <keldo> <keldo-tree> [<edge-case dir>]
set -euo pipefail
keldo=$(realpath "$1"); keldo_tree=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
cases=${3:-$root/../shared/data/mtdna/edge-cases}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
ref=$root/examples/rCRS.fasta; rsrs=$root/examples/RSRS.fasta

status=0
for src in "$root/examples/global-genbank-45.fasta" "$cases"/*; do
  rm -rf "$work/run"; mkdir -p "$work/run"
  if ! (cd "$work/run" && "$keldo" f "$src" "$ref" "$rsrs" </dev/null >/dev/null 2>stderr); then
    echo "refused: $(basename "$src"): $(tail -n 1 "$work/run/stderr")"; continue
  fi
  "$keldo_tree" "$work/run/KELDO_tree.txt" "$work/run/again" >/dev/null
  same=yes
  for file in KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt; do
    cmp -s "$work/run/$file" "$work/run/again/$file" || { same=no; echo "DIFFERS after the round trip: $file of $src"; }
  done
  [ "$same" = yes ] && echo "round trip exact: $(basename "$src")" || status=1
done
exit $status
