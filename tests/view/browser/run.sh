#!/bin/sh
# The browser tests of keldo's tree page and of its Auspice dataset, on keldo's own runs, in
# headless Chromium through puppeteer-core (npm ci in this folder first):
#
#   tests/view/browser/run.sh <build dir> <work dir> [example] [phase3] [random50k] [dated50k]
#
#   example    the bundled example: page (search, Enter, zoom, clicks, keys) and Auspice
#   phase3     1000 Genomes phase 3 (2,534 genomes) from the data folder $KELDO_MTDNA_DATA
#              (bench/view_phase3.sh sets it); skipped when it is not set
#   random50k  the page of a random tree of 50,000 leaves (view_pages, a bench target)
#   dated50k   the same tree with its clades dated, for the time axis at that size
#
# Screenshots go to <work dir>/artifacts. Exits 77 (skipped) when node, Chromium or the node
# modules are missing, 1 when a check fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2
[ $# -gt 0 ] || set -- example
data=${KELDO_MTDNA_DATA:-}
artifacts=$work/artifacts

skip() { echo "skipped: $1"; exit 77; }
command -v node >/dev/null || skip "node is not installed"
command -v chromium >/dev/null || [ -n "${CHROMIUM:-}" ] || skip "chromium is not installed"
[ -d "$here/node_modules/puppeteer-core" ] || skip "no node modules: run npm ci in $here"

status=0
check() { node "$@" --artifacts "$artifacts" || status=1; }

# keldo's page and Auspice dataset of a FASTA file, into <work dir>/<name>.
run_keldo() {
    name=$1
    shift
    rm -rf "${work:?}/$name"
    "$build/keldo" -q --html --auspice --ages -o "$work/$name" f "$@" </dev/null >/dev/null
}

for case in "$@"; do
    case "$case" in
    example)
        run_keldo example "$root/examples/global-genbank-45.fasta" "$root/examples/rCRS.fasta" "$root/examples/RSRS.fasta"
        check "$here/page_test.mjs" --name example --page "$work/example/KELDO_tree.html" --search km986608 --ages yes
        check "$here/auspice_test.mjs" --name auspice-example --dataset "$work/example/KELDO_auspice.json" ;;
    phase3)
        fasta=$data/samples/1kg-phase3-2534/1kg-phase3-2534.fasta
        if [ -z "$data" ] || [ ! -f "$fasta" ]; then echo "phase3: skipped, no KELDO_MTDNA_DATA with the phase 3 set"; continue; fi
        run_keldo phase3 "$fasta" "$data/rCRS.fasta" "$data/RSRS.fasta"
        check "$here/page_test.mjs" --name phase3 --page "$work/phase3/KELDO_tree.html" --search HG00096 --ages yes
        check "$here/auspice_test.mjs" --name auspice-phase3 --dataset "$work/phase3/KELDO_auspice.json" ;;
    random50k)
        rm -rf "$work/random50k"
        "$build/view_pages" --random 50000 "$work/random50k" >/dev/null
        check "$here/page_test.mjs" --name random50k --page "$work/random50k/KELDO_tree.html" --search R123456 ;;
    dated50k)
        rm -rf "$work/dated50k"
        "$build/view_pages" --random-dated 50000 "$work/dated50k" >/dev/null
        check "$here/page_test.mjs" --name dated50k --page "$work/dated50k/KELDO_tree.html" --search R123456 --ages yes ;;
    *)
        echo "unknown case $case" >&2
        exit 2 ;;
    esac
done
exit $status
