#!/usr/bin/env bash
# Usage: scripts/test.sh [dev|asan]   (default dev)
# Installs what is missing, configures, builds and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
scripts/deps.sh
# The skin library's floors hold (no include of a higher floor) before anything builds.
python3 scripts/check_skin_floors.py
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
