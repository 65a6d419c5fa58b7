#!/usr/bin/env bash
# ThreadSanitizer check of the --threads paths: builds keldo and the tests with KELDO_TSAN,
# runs the thread tests, then the bundled example (plain, with every added file, and grown by
# keldo-tree --add) and a
# simulated set of 300 genomes with --threads 2, and compares their files with a --threads 1 run. Any TSan report fails it.
# Usage: .ci/tsan_run.sh [build dir]   (about 3 minutes on two idle cores)
# Environment: SIMULATE, the simulator (default ../shared/tools/simulate.py beside the
# checkout; without it only the tests and the example run); JOBS, the build's parallel jobs (default: every core).
set -euo pipefail
build=$(realpath -m "${1:-$(dirname "$0")/../build-tsan}")
simulate=$(realpath -m "${SIMULATE:-$(dirname "$0")/../../shared/tools/simulate.py}")
cd "$(dirname "$0")/.."
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELDO_TSAN=ON -DKELDO_TESTS=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target keldo keldo-tree keldo_tests
"$build/keldo_tests" --gtest_filter='Threads.*:AlignmentLookahead.*'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compare_runs() {  # name, then keldo's arguments
  local name=$1; shift
  "$build/keldo" -q --threads 1 -o "$work/$name-1" "$@" </dev/null >/dev/null
  "$build/keldo" -q --threads 2 -o "$work/$name-2" "$@" </dev/null >/dev/null
  for f in KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt; do
    cmp "$work/$name-1/$f" "$work/$name-2/$f"
  done
  echo "$name: --threads 1 and 2 give the same files, no TSan report"
}
compare_runs example f examples/global-genbank-45.fasta examples/rCRS.fasta examples/RSRS.fasta
# Every added file too: the exchange files, pictures, clade ages and sample quality are
# written concurrently from the same shared run.
compare_runs example-all-outputs --all-outputs --optimize-seconds 20 f examples/global-genbank-45.fasta examples/rCRS.fasta \
  examples/RSRS.fasta
for f in KELDO_tree.nwk KELDO_mutations.tsv KELDO_haplogrep.hsd KELDO.vcf KELDO_haplogroups.tsv KELDO_clades.tsv KELDO_quality.tsv; do
  cmp "$work/example-all-outputs-1/$f" "$work/example-all-outputs-2/$f"
done
# keldo-tree --add: helpers align the added genomes ahead; a tree of the first 30 example
# genomes grows by the other 15.
awk '/^>/{n++} n<=30' examples/global-genbank-45.fasta > "$work/first.fasta"
awk '/^>/{n++} n>30' examples/global-genbank-45.fasta > "$work/rest.fasta"
"$build/keldo" -q -o "$work/saved" f "$work/first.fasta" examples/rCRS.fasta examples/RSRS.fasta </dev/null >/dev/null
for threads in 1 2; do
  "$build/keldo-tree" --threads $threads --add "$work/rest.fasta" "$work/saved/KELDO_tree.txt" "$work/added-$threads" \
    </dev/null >/dev/null
done
for f in KELDO_tree.txt KELDO_dendrogram.txt KELDO_loci.txt KELDO_Alignment.txt; do
  cmp "$work/added-1/$f" "$work/added-2/$f"
done
echo "keldo-tree --add: --threads 1 and 2 give the same files, no TSan report"
if [[ -f $simulate ]]; then
  python3 "$simulate" --out "$work/sim" -n 300 --seed 7 >/dev/null
  compare_runs simulated f "$work/sim/samples.fasta" "$work/sim/ref.fasta" "$work/sim/root.fasta"
else
  echo "tsan_run.sh: no simulator at $simulate (set SIMULATE): the simulated set is not run"
fi
