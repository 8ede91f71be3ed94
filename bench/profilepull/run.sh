#!/usr/bin/env bash
# Pulls a tree of 30,000 small files from the stand-in agent in each round:
# with the bare agent client's GetFiles, and through the remote profile
# service's GetProfileFiles with its progress window shown offscreen; prints
# each round's times and ratio, then min / median / max over the rounds and
# the goal (the service within 1.2 times the client in every round).
#   bench/profilepull/run.sh [BUILD_DIR] [WORK_DIR] [FILES] [ROUNDS]
# CPUS=0,1 pins every round to those processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
work="${2:-${TMPDIR:-/tmp}/bench-profilepull}"
files="${3:-30000}"
rounds="${4:-1}"
cmake --build "$build" --target bench_profilepull standinagent >/dev/null
mkdir -p "$work"
work="$(cd "$work" && pwd)"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")
echo "files: $files; cpus: ${CPUS:-all}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "client listener callback service" >"$work/rounds"
for _ in $(seq "$rounds"); do
  out=$(QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "${pin[@]}" "$build/bin/bench_profilepull" "$work" \
    "$build/bin/standinagent" "$files")
  echo "$out"
  grep -q '^trees equal: *yes' <<<"$out" || { echo "the mirrors differ" >&2; exit 1; }
  awk -F':' '
    /^bare client GetFiles:/ { split($2, a, " "); first = a[1]; last = a[4] }
    /^client with a quiet listener:/ { split($2, a, " "); listener = a[1] }
    /^service, callback only:/ { split($2, a, " "); callback = a[1] }
    /^service with progress window:/ { split($2, a, " "); service = a[1] }
    END { client = (last > 0 && last < first) ? last : first; print client, listener, callback, service }' \
    <<<"$out" >>"$work/rounds"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 bench/lib/rounds.py "$work/rounds" \
  --figure "bare client GetFiles=client" --figure "client with a quiet listener=listener" \
  --figure "service, callback only=callback" --figure "service with progress window=service" \
  --ratio "service / client=service/client:<=:1.2:every" \
  --ratio "service callback only / client=callback/client"
