#!/usr/bin/env bash
# Times the host's start-up and shutdown on one core: package information,
# dependency order, load and Initialize, registration, main-form-created,
# Finalize; per package and in total.  Three cases: the built packages
# (bin/packages); the built packages with generated ones filling up to 75
# (the goal's case); 75 generated packages of realistic size
# (bench/startup/packages, built here on first use).  Each case prints the
# host's start-up + shutdown totals and the whole process's wall time as
# min / median / max against the goal (under 300 ms on one core).
# Usage: bench/startup/run.sh [build-dir] [runs] [cpu]
set -euo pipefail
build="${1:-$(dirname "$0")/../../build/ci}"
runs="${2:-5}"
cpu="${3:-0}"
host="$build/bin/kpxhost"
floor="$build/bin/bench_startup_floor"
[ -x "$host" ] || { echo "no host at $host (build first)" >&2; exit 1; }
cmake --build "$build" --target bench_startup_packages bench_startup_floor >/dev/null
goal=300

spread() { # label, values...: min / median / max against the goal
  local label="$1"; shift
  printf '%s\n' "$@" | sort -g | awk -v label="$label" -v goal="$goal" '
    { v[NR] = $1 }
    END { med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "  %-34s %.0f / %.0f / %.0f ms  goal < %d ms: %s\n", label, v[1], med, v[NR], goal,
                 med < goal ? "met" : "NOT met" }'
}

run_case() {
  local title="$1" folder="$2" out start end
  local host_ms=() wall_ms=()
  echo "== $title: $(ls "$folder"/*.so 2>/dev/null | wc -l) packages, $runs runs, pinned to CPU $cpu"
  for _ in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY taskset -c "$cpu" "$host" --timing --packages "$folder")
    end=$(date +%s%N)
    grep -E '^(package information|dependency order|load and initialize|registration|start-up total|shutdown total):' \
      <<<"$out" | tr '\n' ' '
    echo
    host_ms+=("$(awk -F': ' '/^(start-up|shutdown) total:/ { s += $2 } END { print s }' <<<"$out")")
    wall_ms+=("$(( (end - start) / 1000000 ))")
  done
  spread "start-up + shutdown (host's own):" "${host_ms[@]}"
  spread "whole process (wall):" "${wall_ms[@]}"
  # The floor: the same package files, in the order the host loaded them,
  # opened and closed by a process linked as the host is, nothing run.
  local order=() paths=() floor_ms=()
  mapfile -t order < <(sed -nE 's/^([A-Za-z0-9_]+): registered \(load .*/\1/p' <<<"$out")
  for n in "${order[@]}"; do paths+=("$folder/$n.so"); done
  for _ in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    taskset -c "$cpu" "$floor" "${paths[@]}"
    end=$(date +%s%N)
    floor_ms+=("$(( (end - start) / 1000000 ))")
  done
  spread "floor (load and unload alone):" "${floor_ms[@]}"
}

generated="$build/bench/startup/packages"
# The built packages, and generated ones up to 75 in all: the first K
# generated packages require only packages among the first K.
mixed="$(mktemp -d)"
trap 'rm -rf "$mixed"' EXIT
ln -s "$(cd "$build/bin/packages" && pwd)"/*.so "$mixed"/
built=$(ls "$mixed"/*.so | wc -l)
fill=$(( 75 - built ))
if [ "$fill" -gt 0 ]; then
  ls "$(cd "$generated" && pwd)"/benchpkg*.so | sort | head -n "$fill" | xargs -I{} ln -s {} "$mixed"/
fi

run_case "built packages" "$build/bin/packages"
run_case "built packages filled up to 75 with generated ones" "$mixed"
run_case "generated packages" "$generated"
echo "== built packages, last run, per package:"
env -u DISPLAY -u WAYLAND_DISPLAY taskset -c "$cpu" "$host" --timing --packages "$build/bin/packages" \
  | grep -E '\(load |finalize '
