#!/usr/bin/env bash
# Streams a file (default 1 GiB) through the remote-method transport on
# loopback, both directions, and copies the same file over a plain socket in
# the same run; prints throughputs, their ratio and the peak memory after a
# small and after the full-size run.
#   bench/transport/run.sh [BUILD_DIR] [SIZE_MIB] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
size="${2:-1024}"
work="${3:-${TMPDIR:-/tmp}}"
cmake --build "$build" --target bench_transport >/dev/null
exec "$build/bin/bench_transport" "$size" "$work"
