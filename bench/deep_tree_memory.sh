#!/bin/bash
# Peak memory and processor time of a run on a chain of genomes (a caterpillar tree as deep
# as it has samples), plain and with the options that describe every node's differences from
# the reference (--haplogroups, --html). The chain is generated under /tmp.
#
#   bench/deep_tree_memory.sh <keldo binary> [samples (default 2000)] [more binaries...]
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 <keldo binary> [samples] [more keldo binaries...]" >&2
    exit 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${KELDO_DATA:-$repo/../shared/data/mtdna}
binary=$1
samples=${2:-2000}
shift $(( $# > 1 ? 2 : 1 ))
work=$(mktemp -d /tmp/keldo-chain-XXXXXX)
python3 "$repo/bench/make_chain.py" "$data/rCRS.fasta" "$data/RSRS.fasta" "$samples" "$work/chain.fasta"
echo "chain of $samples genomes; load: $(uptime | sed 's/.*load/load/')"
for bin in "$binary" "$@"; do
    for option in "" --haplogroups --html; do
        out="$work/out$option"
        mkdir -p "$out"
        /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$bin" -q --threads 1 -o "$out" $option f "$work/chain.fasta" >/dev/null
        read -r user sys kb < "$work/time.txt"
        printf '%s %-14s user+sys %6.2f s  peak %7d MB\n' "$bin" "${option:-plain}" "$(echo "$user + $sys" | bc)" $((kb / 1024))
    done
done
rm -rf "$work"
