#!/usr/bin/env bash
# Times the host's start-up and shutdown on one core: package information,
# dependency order, load and Initialize, registration, main-form-created,
# Finalize; per package and in total.  Two cases: the built packages
# (bin/packages), and 75 generated packages of realistic size
# (bench/startup/packages, built here on first use).
# Usage: bench/startup/run.sh [build-dir] [runs]
set -euo pipefail
build="${1:-$(dirname "$0")/../../build/ci}"
runs="${2:-5}"
host="$build/bin/kpxhost"
[ -x "$host" ] || { echo "no host at $host (build first)" >&2; exit 1; }
cmake --build "$build" --target bench_startup_packages >/dev/null

run_case() {
  local title="$1" folder="$2"
  echo "== $title: $(ls "$folder"/*.so 2>/dev/null | wc -l) packages, $runs runs, pinned to CPU 0"
  for _ in $(seq 1 "$runs"); do
    env -u DISPLAY -u WAYLAND_DISPLAY taskset -c 0 "$host" --timing --packages "$folder" \
      | grep -E '^(package information|dependency order|load and initialize|registration|start-up total|shutdown total):' \
      | tr '\n' ' '
    echo
  done
}

run_case "built packages" "$build/bin/packages"
run_case "generated packages" "$build/bench/startup/packages"
echo "== built packages, last run, per package:"
env -u DISPLAY -u WAYLAND_DISPLAY taskset -c 0 "$host" --timing --packages "$build/bin/packages" \
  | grep -E '\(load |finalize '
