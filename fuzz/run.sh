#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each one for a bounded time on its corpus folder, fuzz/corpus/<target without fuzz_>/.
# Usage: fuzz/run.sh [seconds per target, default 50] [build folder, default build-fuzz]
# New inputs found during the run go to a scratch folder, not into the committed corpus;
# a dictionary fuzz/<target without fuzz_>.dict is used when present, and so are the extra
# libFuzzer flags in fuzz/<target without fuzz_>.options (one line of flags).
# At the default, the five targets fuzz for about four minutes together; CI (.ci/run) gives
# each 30 s, two and a half minutes in all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-50}"
build="${2:-build-fuzz}"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELDO_FUZZ=ON -DKELDO_TESTS=OFF >/dev/null
cmake --build "$build" -j2

status=0
for src in fuzz/fuzz_*.cpp; do
  target="$(basename "$src" .cpp)"
  corpus="fuzz/corpus/${target#fuzz_}"
  scratch="$build/new-corpus/${target#fuzz_}"
  mkdir -p "$corpus" "$scratch"
  dict=()
  [ -f "fuzz/${target#fuzz_}.dict" ] && dict=(-dict="fuzz/${target#fuzz_}.dict")
  options=()
  [ -f "fuzz/${target#fuzz_}.options" ] && read -r -a options <"fuzz/${target#fuzz_}.options"
  echo "== $target for ${seconds}s on $corpus"
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$build/" -print_final_stats=1 "${dict[@]}" "${options[@]}" "$scratch" "$corpus"; then
    echo "$target FAILED (reproducer in $build/)"
    status=1
  fi
done
exit "$status"
