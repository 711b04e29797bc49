#!/usr/bin/env bash
# Runs the benchmark programs built under build/bench and prints their
# results; each ends with the ratio of our code to its floor. Extra
# arguments go to every program (for example --benchmark_repetitions=5).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$root/build/bench"

for program in bench_read_text_file bench_list_dir; do
  if [ ! -x "$bin/$program" ]; then
    echo "$bin/$program is missing: build first (make build)" >&2
    exit 1
  fi
  echo "== $program"
  "$bin/$program" "$@"
  echo
done

# The window against a bare WebKitGTK window (built only with the host).
if [ -x "$bin/window/window_bench" ]; then echo "== window_bench"; "$bin/window/window_bench"; fi
