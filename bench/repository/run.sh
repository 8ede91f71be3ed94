#!/usr/bin/env bash
# A TMX repository of 100,000 units in three languages: our load against
# translate-toolkit's TMX load (goal: at least 10 times faster), and lookups
# of every original through PolyxRepositoryGetString against a plain binary
# search over precomputed collation keys (the limit; goal: within 2 times).
# Each load figure is the best of three runs in processes of their own.
#   bench/repository/run.sh [BUILD_DIR] [UNITS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-100000}"
cmake --build "$build" --target bench_repository >/dev/null
bin="$build/bin/bench_repository"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.tmx"
"$bin" gen "$file" "$units"
best() { sort -n | head -1; }
load=$(for i in 1 2 3; do "$bin" load "$file"; done | best)
read -r ours plain found hits < <("$bin" lookup "$file")
tk='
import sys, time
from translate.storage import tmx
t = time.perf_counter()
st = tmx.tmxfile.parsefile(sys.argv[1])
n = sum(len(u.target or "") for u in st.units)
print(int((time.perf_counter() - t) * 1000))'
tkload=$(for i in 1 2 3; do /usr/bin/python3 -c "$tk" "$file"; done | best)
echo "file: $(stat -c %s "$file") bytes, $units units; load average: $(cut -d' ' -f1 /proc/loadavg)"
awk -v o="$load" -v tl="$tkload" -v g="$ours" -v p="$plain" -v f="$found" -v h="$hits" 'BEGIN {
  printf "our load:                     %6d ms  toolkit is %.1f x slower\n", o, tl / (o ? o : 1)
  printf "translate-toolkit load:       %6d ms\n", tl
  printf "lookups of every original:    %6d ms  %.2f x the plain search (%d translations, %d keys found)\n", g, g / (p ? p : 1), f, h
  printf "plain search over sort keys:  %6d ms\n", p }'
