#!/usr/bin/env bash
# Builds the dev preset and runs every Google Benchmark program in build/dev/bench.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
shopt -s nullglob
for b in build/dev/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] && "$b" "$@"
done
