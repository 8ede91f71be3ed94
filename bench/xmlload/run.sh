#!/usr/bin/env bash
# Load time of a large notes file: the translation tools' XML layer, the Qt
# document model and `xmllint --stream`.  Goal: within twice xmllint.
#   bench/xmlload/run.sh [BUILD_DIR] [UNITS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-120000}"
cmake --build "$build" --target bench_xmlload >/dev/null
exec "$build/bin/bench_xmlload" "$units"
