#!/usr/bin/env bash
# Usage: scripts/test.sh [dev|asan]   (default dev)
# Installs what is missing, configures, builds and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
# The client's and the skin's libraries include only their own floor and those below it.
python3 scripts/check_floors.py
scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
