#!/usr/bin/env bash
# Runs the benchmark programs built under build/bench and prints their
# results, then one table of every measure with its target. Extra
# arguments go to the two command benchmarks (for example
# --benchmark_repetitions=5). See "Mesures de performance" in README.md.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/bench"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

for program in bench_read_text_file bench_list_dir; do
  if [ ! -x "$bin/$program" ]; then
    echo "$bin/$program is missing: build first (make build)" >&2
    exit 1
  fi
  echo "== $program"
  "$bin/$program" "$@" | tee -a "$log" | grep -v '^SUMMARY|'
  echo
done

# The window against a bare WebKitGTK window (built only with the host).
if [ -x "$bin/window/window_bench" ]; then
  echo "== window_bench"
  "$bin/window/window_bench" | tee -a "$log" | grep -v '^SUMMARY|'
  echo
fi

echo "== summary: medians, judged against the targets"
echo
echo "| measure | figure | target | | medians [min - max] n, or median (cv) |"
echo "|---|---|---|---|---|"
grep '^SUMMARY|' "$log" | while IFS='|' read -r _ measure figure target verdict detail; do
  echo "| $measure | $figure | $target | $verdict | $detail |"
done
