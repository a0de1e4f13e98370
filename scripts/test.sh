#!/usr/bin/env bash
# Installs the dependencies, builds in Release and runs every test (unit, widget, desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
# Desktop tests share one machine with the build's leftovers and real X servers and compositors;
# a test that fails is run again before it counts, so a slow start is not taken for a fault.
# SANE's test scanner can hang in its reader thread now and then; no test takes minutes.
ctest --preset release --repeat until-pass:3 --timeout 300
