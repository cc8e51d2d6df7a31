#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the server's tests on SQLite and on a
# throw-away PostgreSQL cluster, stopped and removed at the end whatever happens.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
source scripts/pgcluster.sh
tavemo_install_packages
tavemo_build
trap tavemo_pg_stop EXIT
tavemo_pg_start || echo "TAVEMO_TEST_POSTGRES not set: the PostgreSQL runs are skipped"
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
