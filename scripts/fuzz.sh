#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds-per-target] [fuzz|asan]   (defaults: 30, fuzz)
# fuzz: builds the libFuzzer targets with clang (the targets and the libraries
#       they use, nothing else) and fuzzes each one for a bounded time on its
#       seed corpus (fuzz/corpus/<target>/). Longer runs belong here.
# asan: the same targets as the sanitizer tree builds them (g++, with the
#       standalone driver fuzz/StandaloneFuzz.cpp): each runs its corpus, then
#       random changes of it, for the time given. CI's brief run, which needs
#       no third tree.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-30}"
tree="${2:-fuzz}"
case "$tree" in
  fuzz|asan) ;;
  *) echo "usage: scripts/fuzz.sh [seconds] [fuzz|asan]" >&2; exit 2 ;;
esac
scripts/deps.sh
cmake --preset "$tree" >/dev/null
cmake --build --preset "$tree" --target fuzzers
if [ "$tree" = asan ]; then
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fi
shopt -s nullglob
ran=0
for f in "build/$tree/fuzz/"*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  name="$(basename "$f")"
  work="build/$tree/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  extra=()
  [ "$tree" = asan ] && extra=("-last_input=build/$tree/fuzz-last-$name")
  echo "fuzz: $name for ${secs}s"
  "$f" -max_total_time="$secs" -print_final_stats=0 "${extra[@]}" "$work" "${seeds[@]}" \
    2>"build/$tree/$name.log" >>"build/$tree/$name.log" \
    || { tail -50 "build/$tree/$name.log"; [ "$tree" = asan ] && echo "input: build/$tree/fuzz-last-$name"; exit 1; }
  ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || { echo "fuzz: no targets were built" >&2; exit 1; }
echo "fuzz: $ran targets ran for ${secs}s each"
