#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavemo_install_packages
tavemo_build
export TAVEMO_HOME="${TAVEMO_HOME:-$PWD/out/app}"

# The local server stands in for the maker's, on 127.0.0.1, with its data apart from the
# app's; it is stopped when the app ends. The app reads its address and secret from the
# client settings the server writes.
TAVEMO_SERVER_DATA="${TAVEMO_SERVER_DATA:-$PWD/out/server}"
mkdir -p "$TAVEMO_SERVER_DATA"
# A steady port keeps the app's response cache useful from one run to the next; when it is
# taken, any free port will do.
start_server() {
  build/server/tavemo-server --port "$1" --data "$TAVEMO_SERVER_DATA" --quiet \
    > "$TAVEMO_SERVER_DATA/listening.txt" 2> "$TAVEMO_SERVER_DATA/start-errors.txt" &
  TAVEMO_SERVER_PID=$!
  for _ in $(seq 100); do
    grep -q '^listening on ' "$TAVEMO_SERVER_DATA/listening.txt" && return 0
    kill -0 "$TAVEMO_SERVER_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
TAVEMO_SERVER_PID=""
trap '[ -n "$TAVEMO_SERVER_PID" ] && { kill "$TAVEMO_SERVER_PID" 2>/dev/null; wait "$TAVEMO_SERVER_PID" 2>/dev/null || true; }' EXIT
if ! start_server "${TAVEMO_SERVER_PORT:-8085}"; then
  kill "$TAVEMO_SERVER_PID" 2>/dev/null || true
  start_server 0 || { echo "run.sh: tavemo-server did not start:" >&2; cat "$TAVEMO_SERVER_DATA/start-errors.txt" >&2; exit 1; }
fi
export TAVEMO_SETTINGS="$TAVEMO_SERVER_DATA/client-settings.json"

# The app opens its 320 × 480 window; without a display it walks its screens headless and
# writes a picture of each to out/tour/, printing their paths.
build/app/tavemo "$@"
