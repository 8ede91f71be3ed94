#!/usr/bin/env bash
# A notes file of 20,000 units with history and notes: our load (Open and
# every item) and save against translate-toolkit loading and saving the same
# file (goal: at least 10 times faster), and our load against
# `xmllint --stream --noout` (the limit; goal: within 2 times).  Each figure
# is the best of three runs in processes of their own.
#   bench/notes/run.sh [BUILD_DIR] [UNITS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-20000}"
cmake --build "$build" --target bench_notes >/dev/null
bin="$build/bin/bench_notes"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.xlf"
"$bin" gen "$file" "$units"
best() { sort -n | head -1; }
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
load=$(for i in 1 2 3; do "$bin" load "$file"; done | best)
save=$(for i in 1 2 3; do "$bin" save "$file" "$work/out.xlf"; done | best)
lint=$(for i in 1 2 3; do ms xmllint --stream --noout "$file"; done | best)
tk='
import sys, time
from translate.storage import xliff
t = time.perf_counter()
st = xliff.xlifffile.parsefile(sys.argv[1])
n = sum(len(u.target or "") for u in st.units)
l = time.perf_counter()
st.savefile(sys.argv[2])
s = time.perf_counter()
print(int((l - t) * 1000), int((s - l) * 1000))'
tkload=$(for i in 1 2 3; do /usr/bin/python3 -c "$tk" "$file" "$work/tk.xlf" | cut -d' ' -f1; done | best)
tksave=$(for i in 1 2 3; do /usr/bin/python3 -c "$tk" "$file" "$work/tk.xlf" | cut -d' ' -f2; done | best)
echo "file: $(stat -c %s "$file") bytes, $units units; load average: $(cut -d' ' -f1 /proc/loadavg)"
awk -v o="$load" -v s="$save" -v l="$lint" -v tl="$tkload" -v ts="$tksave" 'BEGIN {
  printf "our load (Open, every item): %6d ms  %.2f x xmllint --stream  toolkit is %.1f x slower\n", o, o / (l ? l : 1), tl / (o ? o : 1)
  printf "our save:                    %6d ms                          toolkit is %.1f x slower\n", s, ts / (s ? s : 1)
  printf "translate-toolkit load/save: %6d / %d ms\n", tl, ts
  printf "xmllint --stream --noout:    %6d ms\n", l }'
