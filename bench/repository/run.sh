#!/usr/bin/env bash
# A TMX repository of 100,000 units in three languages: our load against
# translate-toolkit's TMX load (goal: at least 10 times faster), and lookups
# of every original through PolyxRepositoryGetString against a plain binary
# search over precomputed collation keys (goal: within 2 times; each
# round's lookup figures are the medians of five passes in one process).
# `xmllint --stream --noout` reading the same file, building nothing, is
# printed beside as the floor of any reader.
# Every command runs in a process of its own, all of them in turn in each
# round; the ratios are taken round by round.
#   bench/repository/run.sh [BUILD_DIR] [UNITS] [ROUNDS]
# CPUS=0,1 pins every command to those processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-100000}"
rounds="${3:-5}"
cmake --build "$build" --target bench_repository >/dev/null
bin="$build/bin/bench_repository"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.tmx"
"$bin" gen "$file" "$units"
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
tk='
import sys, time
from translate.storage import tmx
t = time.perf_counter()
st = tmx.tmxfile.parsefile(sys.argv[1])
n = sum(len(u.target or "") for u in st.units)
print(int((time.perf_counter() - t) * 1000))'
echo "file: $(stat -c %s "$file") bytes, $units units; cpus: ${CPUS:-all}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "load tkload lint lookup plain" >"$work/rounds"
for _ in $(seq "$rounds"); do
  load=$("${pin[@]}" "$bin" load "$file")
  tl=$("${pin[@]}" /usr/bin/python3 -c "$tk" "$file")
  lint=$(ms "${pin[@]}" xmllint --stream --noout "$file")
  read -r ours plain found hits < <("${pin[@]}" "$bin" lookup "$file")
  echo "$load $tl $lint $ours $plain" >>"$work/rounds"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg); lookups found $found translations, the plain search $hits keys"
/usr/bin/python3 bench/lib/rounds.py "$work/rounds" \
  --figure "our load=load" --figure "translate-toolkit load=tkload" \
  --figure "xmllint --stream --noout=lint" \
  --figure "lookups of every original=lookup" --figure "plain search over sort keys=plain" \
  --ratio "load: toolkit / ours=tkload/load:>=:10" \
  --ratio "load: ours / xmllint --stream (no goal)=load/lint" \
  --ratio "lookups: ours / plain search=lookup/plain:<=:2"
