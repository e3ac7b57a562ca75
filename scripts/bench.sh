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
# Programs that present to X11 windows run on an Xvfb of their own, as the
# others that need an X server start one themselves: the figures never
# depend on a desktop's compositor.
x11_programs=" media_bench "
xvfb_pid=
stop_xvfb() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; xvfb_pid=; }
trap stop_xvfb EXIT
for p in "${programs[@]}"; do
  echo "== $p"
  display=${DISPLAY:-}
  if [[ "$x11_programs" == *" $p "* ]]; then
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
    display=:$(head -n1 "$number")
    rm -f "$number"
  fi
  # Some programs read their data relative to the build folder.
  (cd build/dev && DISPLAY=$display "bench/$p" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
      --benchmark_out="$root/$out/$p.json" --benchmark_out_format=json) || echo "$p failed" >&2
  stop_xvfb
done
python3 scripts/bench_table.py bench/goals.tsv "$out"
