#!/usr/bin/env bash
# Runs two keldo binaries over the bundled example and every real set of the shared data that
# fits the given binaries, and compares their four output files and stdout (time line aside)
# byte for byte. Usage: bench/compare_outputs.sh <keldo before> <keldo after> [<data dir>]
# Extra options for the second binary can be given in KELDO_AFTER_OPTIONS; KELDO_AFTER_OUT_DIR
# names a folder (relative to the run's folder) that the second binary writes into with -o.
set -euo pipefail
before=$(realpath "$1"); after=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
data=${3:-$root/../shared/data/mtdna}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
ref=$root/examples/rCRS.fasta; rsrs=$root/examples/RSRS.fasta

sets=("f $root/examples/global-genbank-45.fasta")
if [ -d "$data/samples" ]; then
  for f in "$data"/samples/*/*.fasta; do
    case "$f" in */1kg-phase3-2534/*|*/global-genbank-45-split/*) continue ;; esac
    sets+=("f $f")
  done
  sets+=("d $data/samples/global-genbank-45-split")
fi

status=0
for entry in "${sets[@]}"; do
  mode=${entry%% *}; src=${entry#* }
  rm -rf "$work/a" "$work/b"; mkdir -p "$work/a" "$work/b"
  (cd "$work/a" && "$before" "$mode" "$src" "$ref" "$rsrs" </dev/null | grep -v '^Running time' >stdout || true)
  out_dir=${KELDO_AFTER_OUT_DIR:-}
  # shellcheck disable=SC2086
  (cd "$work/b" && "$after" ${KELDO_AFTER_OPTIONS:-} ${out_dir:+-o "$out_dir"} "$mode" "$src" "$ref" "$rsrs" </dev/null | grep -v '^Running time' >stdout || true)
  same=yes
  for file in KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt; do
    cmp -s "$work/a/$file" "$work/b/${out_dir:+$out_dir/}$file" || { same=no; echo "DIFFERS: $file of $src"; }
  done
  cmp -s "$work/a/stdout" "$work/b/stdout" || { same=no; echo "DIFFERS: stdout of $src"; }
  [ "$same" = yes ] && echo "same: $(basename "$src")" || status=1
done
exit $status
