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
build/server/tavemo-server --port "${TAVEMO_SERVER_PORT:-0}" --data "$TAVEMO_SERVER_DATA" --quiet \
  > "$TAVEMO_SERVER_DATA/listening.txt" &
TAVEMO_SERVER_PID=$!
trap 'kill "$TAVEMO_SERVER_PID" 2>/dev/null; wait "$TAVEMO_SERVER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^listening on ' "$TAVEMO_SERVER_DATA/listening.txt" && break
  kill -0 "$TAVEMO_SERVER_PID" 2>/dev/null || { echo "run.sh: tavemo-server did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^listening on ' "$TAVEMO_SERVER_DATA/listening.txt" || { echo "run.sh: tavemo-server is not listening" >&2; exit 1; }
export TAVEMO_SETTINGS="$TAVEMO_SERVER_DATA/client-settings.json"

# The app opens its 320 × 480 window; without a display it walks its screens headless and
# writes a picture of each to out/tour/, printing their paths.
build/app/tavemo "$@"
