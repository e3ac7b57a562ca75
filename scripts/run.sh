#!/usr/bin/env bash
# Builds the program and starts it against the local demo service.
# Starts Xvfb when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
bin=build/dev/bin
if [ ! -x "$bin/Quenlo" ]; then
  echo "run.sh: the program Quenlo is not built yet; only the libraries and their tests exist so far." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$bin/Quenlo"
fi
exec "$bin/Quenlo"
