#!/usr/bin/env bash
# Usage: scripts/bench.sh [program ...]   (default: every program in build/dev/bench)
# Builds the dev preset, runs each Google Benchmark program three times over
# (the figures are medians) and ends with one table: each figure of
# bench/goals.tsv, its goal and whether it holds. Results stay in
# build/dev/bench-results/ as JSON.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
out=build/dev/bench-results
mkdir -p "$out"
export QUENLO_BIN_DIR="$root/build/dev/bin"
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for b in build/dev/bench/*_bench; do
    [ -f "$b" ] && [ -x "$b" ] && programs+=("$(basename "$b")")
  done
fi
for p in "${programs[@]}"; do
  echo "== $p"
  # Some programs read their data relative to the build folder.
  (cd build/dev && "bench/$p" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
      --benchmark_out="$root/$out/$p.json" --benchmark_out_format=json) || echo "$p failed" >&2
done
python3 scripts/bench_table.py bench/goals.tsv "$out"
