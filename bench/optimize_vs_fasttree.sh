#!/usr/bin/env bash
# Side by side on the same alignment: keldo's tree, keldo's optimised tree (--optimize) and
# FastTree (`fasttree -nt -gtr` on KELDO_Alignment.txt), scored by bench/tree_scores.py:
# parsimony, normalised Robinson-Foulds distance to the true tree (simulated sets) and the
# share of haplogroups with at least three samples that form one clade (real sets; a clade may
# hold sub-haplogroups, by name and, in a second column, by PhyloTree ancestry).
#
#   bench/optimize_vs_fasttree.sh <build dir with keldo and keldo-tree> <work dir> [set ...]
#
# Sets: sim500 and sim1998 (simulated, seeds 5 and 7), 1kg-phase1-1074, 1kg-phase3-2534.
# Default: all four. FastTree is slow (about 14
# minutes for 2,000 genomes on an idle machine): a fasttree.nwk left in a set's folder by an
# earlier run is reused when the alignment has not changed.
set -euo pipefail
build=$(realpath "$1"); work=$(realpath -m "$2"); shift 2
sets=("$@"); [ ${#sets[@]} -gt 0 ] || sets=(sim500 sim1998 1kg-phase1-1074 1kg-phase3-2534)
bench=$(cd "$(dirname "$0")" && pwd)
shared=$(cd "$bench/../../shared" && pwd)
data=$shared/data/mtdna
phylotree=$data/phylotree/phylotree17_rsrs_nodes.tsv
mkdir -p "$work"

for set in "${sets[@]}"; do
  dir=$work/$set; mkdir -p "$dir"; cd "$dir"
  extra=()
  case $set in
    sim*)
      n=${set#sim}; seed=$([ "$n" = 500 ] && echo 5 || echo 7)
      [ -d sim ] || python3 "$shared/tools/simulate.py" --out sim -n "$n" --seed "$seed" >/dev/null
      input=sim/samples.fasta; ref=sim/ref.fasta; root=sim/root.fasta
      extra=(--names sim/names.tsv --truth sim/truth/tree.nwk) ;;
    1kg-phase1-1074)
      input=$data/samples/1kg-phase1-1074/1kg-phase1-1074.fasta; ref=$data/rCRS.fasta; root=$data/RSRS.fasta
      extra=(--input "$input" --haplogroups "$data/haplogroups/1kg-phase1-1074.tsv" --phylotree "$phylotree") ;;
    1kg-phase3-2534)
      input=$data/samples/1kg-phase3-2534/1kg-phase3-2534.fasta; ref=$data/rCRS.fasta; root=$data/RSRS.fasta
      extra=(--input "$input" --haplogroups "$data/haplogroups/1kg-phase3-2534.tsv" --phylotree "$phylotree") ;;
    *) echo "unknown set $set" >&2; exit 2 ;;
  esac
  old=$(md5sum KELDO_Alignment.txt 2>/dev/null | cut -d' ' -f1 || true)
  "$build/keldo" --optimize f "$input" "$ref" "$root" </dev/null >console.txt 2>optimize.txt
  new=$(md5sum KELDO_Alignment.txt | cut -d' ' -f1)
  "$build/keldo-tree" KELDO_tree.txt keldo >/dev/null
  "$build/keldo-tree" KELDO_tree.optimized.txt optimized >/dev/null
  if [ ! -s fasttree.nwk ] || [ "$old" != "$new" ]; then
    /usr/bin/time -f "%e s" -o fasttree_time.txt fasttree -nt -gtr -quiet KELDO_Alignment.txt >fasttree.nwk 2>fasttree.log
  fi
  root_index=$(( $(grep -c '^>' KELDO_Alignment.txt) - 1 ))
  echo "## $set: $(cat optimize.txt); FastTree $(cat fasttree_time.txt 2>/dev/null || echo '?')"
  python3 "$bench/tree_scores.py" KELDO_Alignment.txt "$root_index" keldo=keldo/KELDO_tree.nwk \
    keldo-optimized=optimized/KELDO_tree.nwk fasttree=fasttree.nwk "${extra[@]}"
done
