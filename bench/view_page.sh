#!/bin/sh
# Times the tree view in headless chromium on a simulated run of 2,000 sequences (or as many
# as given), drawn by keldo itself (keldo --html --svg, sample names from the FASTA headers):
# the page's own clock from navigation start to the end of its first frame, the mean time of
# a redraw after zooming, searching and expanding, and the size of the file. Fails when the
# first frame takes 2 s or more or the file reaches 3 MB. The SVG figure must pass xmllint and
# render with rsvg-convert (when they are installed).
#
#   bench/view_page.sh <build dir with keldo> [<sequences> | random:<leaves>] [<work dir>]
#
# random:50000 times a random tree of that many leaves instead (no limits checked), drawn by
# the view_pages benchmark target (a build dir configured with -DKELDO_BENCH=ON): the page is
# meant to stay usable far beyond the trees of a run.
set -eu
build=$(cd "$1" && pwd)
count=${2:-2000}
work=${3:-$(mktemp -d /tmp/keldo-view-bench.XXXXXX)}
tools=$(cd "$(dirname "$0")/.." && pwd)/../shared/tools
mkdir -p "$work"
cd "$work"
case "$count" in
random:*)
    "$build/view_pages" --random "${count#random:}" pages ;;
*)
    [ -f sim/samples.fasta ] || python3 "$tools/simulate.py" --out sim -n $((count - 2)) --seed 16 >/dev/null
    start=$(date +%s.%N)
    "$build/keldo" -q --html --svg -o pages f sim/samples.fasta sim/ref.fasta sim/root.fasta </dev/null >/dev/null
    echo "keldo_run_s=$(echo "$(date +%s.%N) - $start" | bc)"
    if command -v xmllint >/dev/null; then xmllint --noout pages/KELDO_tree.svg && echo "svg_xmllint=ok"; fi
    if command -v rsvg-convert >/dev/null; then
        rsvg-convert -o pages/KELDO_tree.svg.png pages/KELDO_tree.svg && echo "svg_rsvg=ok"
    fi ;;
esac
cat >pages/harness.html <<'HTML'
<!DOCTYPE html><html><body><pre id="result">pending</pre>
<iframe id="page" src="KELDO_tree.html" style="width:1400px;height:900px;border:0"></iframe>
<script>
const frame = document.getElementById("page");
frame.addEventListener("load", () => {
  const w = frame.contentWindow, d = frame.contentDocument, view = w.keldoView;
  const mean = (action, times) => {
    const start = w.performance.now();
    for (let k = 0; k < times; k++) action(k);
    return ((w.performance.now() - start) / times).toFixed(1);
  };
  const click = (id) => d.getElementById(id).click();
  const lines = ["first_frame_ms=" + view.firstDrawMs.toFixed(0), "rows=" + view.rows(),
    "zoom_redraw_ms=" + mean((k) => click(k % 2 ? "zoom-out" : "zoom-in"), 20)];
  const box = d.getElementById("search");
  lines.push("search_redraw_ms=" + mean((k) => { box.value = "S1" + k; box.dispatchEvent(new w.Event("input")); }, 10));
  lines.push("expand_all_ms=" + mean(() => click("expand-all"), 3));
  document.getElementById("result").textContent = lines.join("\n");
});
</script></body></html>
HTML
profile=$(mktemp -d)
timeout 120 chromium --headless --no-sandbox --disable-gpu --proxy-server=127.0.0.1:9 --no-first-run \
    --allow-file-access-from-files --window-size=1400,950 \
    --user-data-dir="$profile" --dump-dom "file://$work/pages/harness.html" 2>/dev/null >pages/dom.txt
rm -rf "$profile"
size=$(stat -c %s pages/KELDO_tree.html)
sed -n '/<pre id="result">/,/<\/pre>/p' pages/dom.txt | sed 's/<[^>]*>//g'
echo "html_bytes=$size"
echo "svg_bytes=$(stat -c %s pages/KELDO_tree.svg)"
case "$count" in random:*) exit 0 ;; esac
first=$(sed -n 's/.*first_frame_ms=\([0-9]*\).*/\1/p' pages/dom.txt)
[ -n "$first" ] || { echo "the page reported no timing" >&2; exit 1; }
[ "$first" -lt 2000 ] || { echo "first frame after $first ms (limit 2000)" >&2; exit 1; }
[ "$size" -lt 3000000 ] || { echo "page of $size bytes (limit 3 MB)" >&2; exit 1; }
