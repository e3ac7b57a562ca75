#!/usr/bin/env bash
# Builds the program and starts it against the local demo service: the
# service runs in the background from the program folder (ports from
# loginsl.dat there) and stops when Quenlo ends. Starts Xvfb when no display
# is set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset dev >/dev/null
# Only the program and what its folder needs at start (skins, catalogues, the
# service, the stand-in libraries); scripts/test.sh builds the rest.
cmake --build --preset dev --target Quenlo
bin=build/dev/bin
for f in Quenlo quenlo-server; do
  if [ ! -x "$bin/$f" ]; then
    echo "run.sh: $bin/$f was not built." >&2
    exit 1
  fi
done

# A demo account from the service's own account list: the first section
# that is not a scripted bot.
accounts="$bin/server/accounts.ini"
account=$(awk -F= '
  { sub(/\r$/, "") }
  /^\[/ { if (id != "" && bot != "1") { exit } ; id = substr($0, 2, length($0) - 2); name = ""; pw = ""; bot = ""; next }
  $1 == "Name" { name = $2 } $1 == "Password" { pw = $2 } $1 == "Bot" { bot = $2 }
  END { if (id != "" && bot != "1") printf "user id %s or name \"%s\", password \"%s\"", id, name, pw }' "$accounts" | tr -d '\r')

(cd "$bin" && exec ./quenlo-server) &
server=$!
stop_server() {
  if kill -0 "$server" 2>/dev/null; then
    kill "$server"
    wait "$server" 2>/dev/null || true
  fi
}
trap stop_server EXIT
sleep 0.5
if ! kill -0 "$server" 2>/dev/null; then
  echo "run.sh: the demo service did not start (is another one running on its ports?)" >&2
  exit 1
fi
echo "Demo service running (login and web ports from $bin/loginsl.dat)."
echo "Demo account: ${account:-see $accounts}"
echo "Sign in with it in the login window; closing the hall (or cancelling the login) stops both."

status=0
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
    echo "No display: running under Xvfb on $DISPLAY. To look at it, from another shell:"
    echo "  XAUTHORITY=$XAUTHORITY import -display $DISPLAY -window root /tmp/quenlo.png"
    exec "$0"' "$bin/Quenlo" || status=$?
else
  "$bin/Quenlo" || status=$?
fi
exit $status
