#!/usr/bin/env bash
# Installs the dependencies, builds in Release and runs every test (unit, widget, desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
