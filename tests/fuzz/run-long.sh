#!/usr/bin/env bash
# `make fuzz`: each fuzz target of build-fuzz/ in turn, for FUZZ_SECONDS
# seconds, from its seeds and from what earlier runs found. New inputs are
# kept in tests/fuzz/found/<target>/ and inputs that break a target in
# tests/fuzz/found/crashes/ (git ignores both); a target that breaks stops
# the run.
#
#   tests/fuzz/run-long.sh [target...]     (all of them by default)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
here="$root/tests/fuzz"
binaries="$root/build-fuzz/tests/fuzz"
seconds=${FUZZ_SECONDS:-180}
found="$here/found"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$here"/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1${symbolizer:+:external_symbolizer_path=$symbolizer}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$found/crashes"
for target in "${targets[@]}"; do
  binary="$binaries/fuzz_$target"
  [ -x "$binary" ] || { echo "Cible inconnue ou pas construite : $target" >&2; exit 1; }
  mkdir -p "$found/$target"
  options=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$found/crashes/$target-")
  [ -f "$here/$target.dict" ] && options+=(-dict="$here/$target.dict")
  echo "== $target : $seconds s"
  "$binary" "${options[@]}" "$found/$target" "$here/corpus/$target"
done
