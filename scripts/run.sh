#!/usr/bin/env bash
# Installs the dependencies, builds in Release and starts the designer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
exec ./build/release/bin/parvello "$@"
