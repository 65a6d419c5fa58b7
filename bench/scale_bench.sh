#!/usr/bin/env bash
# The cost curve of a whole run at biobank scale: for each size, a simulated set made once
# (simulate.py's input files, seed 7, through bench/simulate_samples.py, which writes the same
# bytes in bounded memory: simulate.py itself needs more than 24 GB for 500,000 genomes;
# kept in the work folder and reused), then two keldo runs
# under /usr/bin/time: the plain run (four files) and the run with --no-alignment-files (the
# tree file and the dendrogram only). Prints one table row per run with the load average
# beside it, then the projection to 1,000,000 genomes from the two largest sizes measured,
# then keldo against mafft --6merpair --keeplength --addfragments on the 2,000-genome set.
#
#   bench/scale_bench.sh <keldo binary> <work folder> [size ...]
#
# Default sizes: 2000 20000 200000 500000 (give fewer to measure a part: a set of 200,000 is
# 3.4 GB of FASTA and its plain run writes some 7 GB). THREADS (default 2) is passed to keldo;
# CMP_UP_TO (default 20000) is the largest size whose plain run is repeated with --threads 1,
# its four files compared with those of the first run. MAFFT=0 skips the comparison with mafft
# (it is skipped with a message when mafft is not installed, or when 2000 is not among the
# sizes). Only the outputs of the run being measured are kept; the sets stay.
set -euo pipefail
keldo=$(realpath "$1"); work=$(realpath -m "$2"); shift 2
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(2000 20000 200000 500000)
bench=$(cd "$(dirname "$0")" && pwd)
simulate=${SIMULATE:-$bench/../../shared/tools/simulate.py}
make_samples=$bench/simulate_samples.py
threads=${THREADS:-2}
cmp_up_to=${CMP_UP_TO:-20000}
mkdir -p "$work"
results=$work/results.txt  # size, run, wall, processor, peak kB of every run, for the projection
: >"$results"

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Makes the set of $1 genomes unless it is there.
make_set() {
  local set=$work/s$1
  [ -s "$set/samples.fasta" ] && return
  echo "making $set ($1 genomes) ..." >&2
  python3 "$make_samples" --simulate "$simulate" --out "$set" -n "$1" --seed 7 --layout file >/dev/null
}

# Runs keldo on set $1 into $1/$2 with the options after; prints "wall user sys maxkb".
timed_run() {
  local set=$1 out=$1/$2; shift 2
  rm -rf "$out"; mkdir -p "$out"
  /usr/bin/time -f "%e %U %S %M" -o "$out/time.txt" \
    "$keldo" -q --threads "$threads" "$@" -o "$out" f "$set/samples.fasta" "$set/ref.fasta" "$set/root.fasta" \
    </dev/null >"$out/console.txt" 2>"$out/stderr.txt" || { echo "keldo failed on $set:" >&2; cat "$out/stderr.txt" >&2; exit 1; }
  cat "$out/time.txt"
}

same_files() {
  for f in KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt; do
    cmp -s "$1/$f" "$2/$f" || { echo "differ ($f)"; return; }
  done
  echo "identical"
}

row() {  # size, run, wall, user, sys, maxkb, load before, note
  awk -v n="$1" -v r="$2" -v w="$3" -v u="$4" -v s="$5" -v m="$6" -v l="$7" -v c="$8" \
    'BEGIN { printf "| %d | %s | %.1f | %.1f | %.3f | %.0f | %s | %s |\n", n, r, w, u + s, 1000 * (u + s) / n, m / 1024, l, c }'
  echo "$1 $2 $3 $(awk -v u="$4" -v s="$5" 'BEGIN { print u + s }') $6" >>"$results"
}

echo "keldo: $keldo, --threads $threads; sets: simulate.py --seed 7 in $work"
echo
echo "| genomes | run | wall s | processor s | processor ms per genome | peak MB | load before | note |"
echo "|---|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  make_set "$n"
  set=$work/s$n
  before=$(load)
  read -r wall user sys maxkb < <(timed_run "$set" plain)
  note=""
  if [ "$n" -le "$cmp_up_to" ]; then
    timed_run "$set" plain-t1 --threads 1 >/dev/null
    note="threads 1 vs $threads: $(same_files "$set/plain-t1" "$set/plain")"
    rm -rf "$set/plain-t1"
  fi
  row "$n" plain "$wall" "$user" "$sys" "$maxkb" "$before" "$note"
  rm -rf "$set/plain"
  before=$(load)
  read -r wall user sys maxkb < <(timed_run "$set" narrow --no-alignment-files)
  row "$n" "--no-alignment-files" "$wall" "$user" "$sys" "$maxkb" "$before" ""
  rm -rf "$set/narrow"
done
echo
echo "load average after: $(load)"

# Processor time per genome grows with the tree (each placement searches it), so the
# projection takes cost per genome as a straight line in the genomes already placed, through
# the two largest sizes measured; memory and wall time the same way (wall per genome).
echo
echo "Projection to 1,000,000 genomes from the two largest sizes measured (per-genome cost linear in the size):"
for run in plain --no-alignment-files; do
  awk -v run="$run" '$2 == run { n[++k] = $1; w[k] = $3; p[k] = $4; m[k] = $5 }
    END {
      if (k < 2) { printf "  %s: needs two sizes\n", run; exit }
      a = k - 1; b = k; N = 1000000
      pw = (w[b] / n[b] - w[a] / n[a]) / (n[b] - n[a]); ww = w[b] / n[b] + pw * (N - n[b])
      pp = (p[b] / n[b] - p[a] / n[a]) / (n[b] - n[a]); pg = p[b] / n[b] + pp * (N - n[b])
      mm = m[b] + (m[b] - m[a]) / (n[b] - n[a]) * (N - n[b])
      printf "  %s: wall %.0f min, processor %.0f min (%.2f ms per genome), peak memory %.1f GB (from %d and %d)\n",
             run, ww * N / 60, pg * N / 60, 1000 * pg, mm / 1024 / 1024, n[a], n[b]
    }' "$results"
done

# keldo against mafft adding the same genomes to the reference, on the 2,000-genome set.
echo
if [ "${MAFFT:-1}" = 0 ]; then
  echo "mafft comparison skipped (MAFFT=0)"
elif ! command -v mafft >/dev/null; then
  echo "mafft comparison skipped: mafft is not installed (apt-get install mafft)"
elif ! grep -q '^2000 plain ' "$results"; then
  echo "mafft comparison skipped: 2000 is not among the sizes"
else
  set=$work/s2000
  before=$(load)
  /usr/bin/time -f "%e %U %S %M" -o "$work/mafft-time.txt" \
    mafft --6merpair --keeplength --addfragments "$set/samples.fasta" "$set/ref.fasta" >"$work/mafft.fasta" 2>"$work/mafft.log"
  read -r mwall muser msys mmax <"$work/mafft-time.txt"
  rm -f "$work/mafft.fasta"
  keldo_processor=$(awk '$1 == 2000 && $2 == "plain" { print $4 }' "$results")
  awk -v w="$mwall" -v u="$muser" -v s="$msys" -v m="$mmax" -v k="$keldo_processor" -v l="$before" \
    'BEGIN { printf "mafft --6merpair --keeplength --addfragments, 2,000 genomes: %.1f s wall, %.1f s processor, %.0f MB (load before %s); keldo plain run %.2f s processor: %.0fx less\n",
             w, u + s, m / 1024, l, k, (u + s) / k }'
fi
