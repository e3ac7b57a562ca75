#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 30)
# Builds the libFuzzer targets with clang and runs each one for a bounded time
# on its seed corpus (fuzz/corpus/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-30}"
scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
for f in build/fuzz/fuzz/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name="$(basename "$f")"
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzz: $name for ${secs}s"
  "$f" -max_total_time="$secs" -print_final_stats=0 "$work" "${seeds[@]}" 2>build/fuzz/"$name".log \
    || { tail -50 build/fuzz/"$name".log; exit 1; }
done
