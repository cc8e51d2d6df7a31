#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavemo_install_packages
tavemo_build
export TAVEMO_HOME="${TAVEMO_HOME:-$PWD/out/app}"
exec build/app/tavemo "$@"
