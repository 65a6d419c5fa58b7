#!/usr/bin/env bash
# The cost curve of a whole run on simulated sets of growing size: for each size, a set made by
# simulate.py (fixed seed, generated once into the work folder and reused), one keldo run with
# --threads 2 under /usr/bin/time, and, where asked, a --threads 1 run whose four files must be
# byte-identical to the --threads 2 run's.
#
#   bench/scale_curve.sh <keldo binary> <work folder> [size ...]
#
# Default sizes: 2000 5000 10000 20000 50000. CMP_UP_TO (default 10000) is the largest size
# that also runs with --threads 1 for the comparison. A set of 50,000 takes about 830 MB of
# FASTA and its run writes about 2.5 GB; the folder keeps only the largest run's outputs.
# Prints one table row per size: genomes, wall s, processor s (user+sys), processor ms per
# genome, peak MB, and the comparison's result.
set -euo pipefail
keldo=$(realpath "$1"); work=$(realpath -m "$2"); shift 2
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(2000 5000 10000 20000 50000)
bench=$(cd "$(dirname "$0")" && pwd)
simulate=$bench/../../shared/tools/simulate.py
cmp_up_to=${CMP_UP_TO:-10000}
mkdir -p "$work"

# Runs keldo on set folder $1 with --threads $2 into $1/run-t$2; prints "wall user sys maxkb".
timed_run() {
  local set=$1 threads=$2 out=$1/run-t$2
  rm -rf "$out"; mkdir -p "$out"
  /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" \
    "$keldo" -q --threads "$threads" -o "$out" f "$set/samples.fasta" "$set/ref.fasta" "$set/root.fasta" \
    </dev/null >"$out/console.txt" 2>"$out/stderr.txt"
  cat "$out/time.txt"
}

same_files() {
  for f in KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt; do
    cmp -s "$1/$f" "$2/$f" || { echo "differ ($f)"; return; }
  done
  echo "identical"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| genomes | wall s | processor s | ms per genome | peak MB | threads 1 vs 2 |"
echo "|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  set=$work/s$n
  [ -s "$set/samples.fasta" ] || python3 "$simulate" --out "$set" -n "$n" --seed 7 >/dev/null
  read -r wall user sys maxkb < <(timed_run "$set" 2)
  compared="not run"
  if [ "$n" -le "$cmp_up_to" ]; then
    timed_run "$set" 1 >/dev/null
    compared=$(same_files "$set/run-t1" "$set/run-t2")
    rm -rf "$set/run-t1"
  fi
  awk -v n="$n" -v w="$wall" -v u="$user" -v s="$sys" -v m="$maxkb" -v c="$compared" \
    'BEGIN { printf "| %d | %.1f | %.1f | %.2f | %.0f | %s |\n", n, w, u + s, 1000 * (u + s) / n, m / 1024, c }'
  [ "$n" = "${sizes[-1]}" ] || rm -rf "$set/run-t2"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
