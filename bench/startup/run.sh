#!/usr/bin/env bash
# Times the host's start-up and shutdown over all built packages: load,
# Initialize, registration, main-form-created, Finalize; per package and in
# total, on one core.  Usage: bench/startup/run.sh [build-dir] [runs]
set -euo pipefail
build="${1:-$(dirname "$0")/../../build/ci}"
runs="${2:-5}"
host="$build/bin/kpxhost"
[ -x "$host" ] || { echo "no host at $host (build first)" >&2; exit 1; }
echo "packages: $(ls "$build/bin/packages"/*.so 2>/dev/null | wc -l), runs: $runs, pinned to CPU 0"
for i in $(seq 1 "$runs"); do
  env -u DISPLAY -u WAYLAND_DISPLAY taskset -c 0 "$host" --timing --packages "$build/bin/packages" \
    | grep -E 'start-up total|shutdown total'
done
echo "last run, per package:"
env -u DISPLAY -u WAYLAND_DISPLAY taskset -c 0 "$host" --timing --packages "$build/bin/packages" \
  | grep -E '\(load |finalize '
