#!/usr/bin/env bash
# A notes file of 20,000 units with history and notes: our load (Open and
# every item) and save beside translate-toolkit loading and saving the same
# file (printed; no goal), and our load against `xmllint --stream --noout`
# (goal: within 2 times).  The save is the safe
# one (a temporary file, its flush to the disk, a rename over the old file);
# it is also run with the flushes left out (a preloaded library), since
# translate-toolkit writes the file in place and never flushes.  Every
# command runs in a process of its own, all of them in turn in each round;
# the ratios are taken round by round.  The safe save is also set against
# its floor, the same bytes written to a new file with one flush and a
# rename (`bench_notes write`; goal: within 1.5 times).
#   bench/notes/run.sh [BUILD_DIR] [UNITS] [ROUNDS]
# CPUS=0,1 pins every command to those processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-20000}"
rounds="${3:-5}"
cmake --build "$build" --target bench_notes bench_nosync >/dev/null
bin="$build/bin/bench_notes"
nosync="$(find "$build" -name libbench_nosync.so | head -1)"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.xlf"
"$bin" gen "$file" "$units"
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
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
echo "file: $(stat -c %s "$file") bytes, $units units; cpus: ${CPUS:-all}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "load save nosync floor lint tkload tksave" >"$work/rounds"
for _ in $(seq "$rounds"); do
  load=$("${pin[@]}" "$bin" load "$file")
  save=$("${pin[@]}" "$bin" save "$file" "$work/out.xlf")
  nosave=$(LD_PRELOAD="$nosync" "${pin[@]}" "$bin" save "$file" "$work/out.xlf")
  floor=$("${pin[@]}" "$bin" write "$work/out.xlf" "$work/floor.xlf")
  lint=$(ms "${pin[@]}" xmllint --stream --noout "$file")
  read -r tl ts < <("${pin[@]}" /usr/bin/python3 -c "$tk" "$file" "$work/tk.xlf")
  echo "$load $save $nosave $floor $lint $tl $ts" >>"$work/rounds"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 bench/lib/rounds.py "$work/rounds" \
  --figure "our load (Open, every item)=load" --figure "our save (flushed)=save" \
  --figure "our save, flushes left out=nosync" \
  --figure "the same bytes written, one flush, rename=floor" --figure "xmllint --stream --noout=lint" \
  --figure "translate-toolkit load=tkload" --figure "translate-toolkit save=tksave" \
  --ratio "load: toolkit / ours=tkload/load" \
  --ratio "save: toolkit / ours=tksave/save" \
  --ratio "save, flushes left out: toolkit / ours=tksave/nosync" \
  --ratio "safe save: ours / the same bytes written=save/floor:<=:1.5" \
  --ratio "load: ours / xmllint --stream=load/lint:<=:2"
