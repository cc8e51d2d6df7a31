#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
tavemo_install_packages
tavemo_build
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
