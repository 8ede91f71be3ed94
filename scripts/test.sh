#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.  Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
bash scripts/build.sh ci
ctest --preset ci -j "$jobs"
if [ "${KX_SKIP_SANITIZE:-0}" != 1 ]; then
  bash scripts/build.sh asan
  ctest --preset asan -j "$jobs"
fi
