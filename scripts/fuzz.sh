#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds-per-target] [fuzz|asan] [target...]
#        (defaults: 30, fuzz, every target; FUZZ_JOBS=N runs N targets at once)
# fuzz: builds the libFuzzer targets with clang (the targets and the libraries
#       they use, nothing else) and fuzzes each one for a bounded time on its
#       seed corpus (fuzz/corpus/<target>/). Longer runs belong here.
# asan: the same targets as the sanitizer tree builds them (g++, with the
#       standalone driver fuzz/StandaloneFuzz.cpp): each runs its corpus, then
#       random changes of it, for the time given. CI's brief run, which needs
#       no third tree.
# Every sanitizer report ends the run and fails the script, in either tree
# (both build with -fno-sanitize-recover=all and halt on the first error),
# and an input that runs longer than FUZZ_TIMEOUT seconds (default 10) is a
# finding too.
# A target whose input is text with keywords has a dictionary,
# fuzz/dict/<target>.dict, which libFuzzer is given; one whose inputs are
# longer than libFuzzer's default limit has fuzz/options/<target> (-max_len). Each run's log, with
# libFuzzer's final figures (executions, cov, ft), is build/<tree>/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-30}"
tree="${2:-fuzz}"
case "$tree" in
  fuzz|asan) ;;
  *) echo "usage: scripts/fuzz.sh [seconds] [fuzz|asan]" >&2; exit 2 ;;
esac
only=("${@:3}")
scripts/deps.sh
cmake --preset "$tree" >/dev/null
# Only the named targets (and what they use) when some are named.
if [ "${#only[@]}" -gt 0 ]; then
  cmake --build --preset "$tree" --target "${only[@]}"
else
  cmake --build --preset "$tree" --target fuzzers
fi
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
timeout="${FUZZ_TIMEOUT:-10}"
shopt -s nullglob
jobs="${FUZZ_JOBS:-1}"

# One target's run; its output goes to its log, which is shown when it fails.
run_one() {
  local f="$1" name work seeds=() extra=()
  name="$(basename "$f")"
  work="build/$tree/corpus/$name"
  mkdir -p "$work"
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  # A target whose inputs run longer than libFuzzer's default length limit
  # names its own: fuzz/options/<target>, flags one a line.
  [ -f "fuzz/options/$name" ] && mapfile -t extra < <(grep -v '^#' "fuzz/options/$name")
  if [ "$tree" = asan ]; then
    extra+=("-last_input=build/$tree/fuzz-last-$name")
  else
    extra+=("-print_final_stats=1" "-artifact_prefix=build/$tree/$name-")
    [ -f "fuzz/dict/$name.dict" ] && extra+=("-dict=fuzz/dict/$name.dict")
  fi
  echo "fuzz: $name for ${secs}s"
  "$f" -max_total_time="$secs" -timeout="$timeout" "${extra[@]}" "$work" "${seeds[@]}" >"build/$tree/$name.log" 2>&1 || {
    tail -50 "build/$tree/$name.log"
    if [ "$tree" = asan ]; then echo "input: build/$tree/fuzz-last-$name"; fi
    echo "fuzz: $name FAILED"
    return 1
  }
}

targets=()
for f in "build/$tree/fuzz/"*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  if [ "${#only[@]}" -gt 0 ]; then
    case " ${only[*]} " in *" $(basename "$f") "*) ;; *) continue ;; esac
  fi
  targets+=("$f")
done
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz: no targets were built" >&2; exit 1; }

failed=0
running=0
for f in "${targets[@]}"; do
  if [ "$jobs" -le 1 ]; then
    run_one "$f" || exit 1
    continue
  fi
  run_one "$f" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
[ "$failed" = 0 ] || exit 1
echo "fuzz: ${#targets[@]} targets ran for ${secs}s each"
