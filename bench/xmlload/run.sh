#!/usr/bin/env bash
# Load time of a large notes file through the translation XML layer, which
# builds libxml2's whole tree of the document (every element, attribute and
# text node, the white space between elements included), against
# `xmllint --noout`, which parses with the same library and builds the same
# tree (goal: within 2 times).  Printed beside: the Qt document model, and
# `xmllint --stream --noout`, which reads the document node by node and
# builds nothing (the floor of any reader).  Every command runs in a
# process of its own, all of them in turn in each round; the ratios are
# taken round by round.
#   bench/xmlload/run.sh [BUILD_DIR] [UNITS] [ROUNDS]
# CPUS=0,1 pins every command to those processors.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-120000}"
rounds="${3:-5}"
cmake --build "$build" --target bench_xmlload >/dev/null
bin="$build/bin/bench_xmlload"
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.xlf"
"$bin" gen "$file" "$units"
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
echo "file: $(stat -c %s "$file") bytes, $units units; cpus: ${CPUS:-all}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ours qt tree stream" >"$work/rounds"
for _ in $(seq "$rounds"); do
  ours=$("${pin[@]}" "$bin" ours "$file")
  qt=$("${pin[@]}" "$bin" qt "$file")
  tree=$(ms "${pin[@]}" xmllint --noout "$file")
  stream=$(ms "${pin[@]}" xmllint --stream --noout "$file")
  echo "$ours $qt $tree $stream" >>"$work/rounds"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 bench/lib/rounds.py "$work/rounds" \
  --figure "translation XML layer (libxml2 tree)=ours" --figure "Qt document model=qt" \
  --figure "xmllint --noout (libxml2 tree)=tree" --figure "xmllint --stream --noout=stream" \
  --ratio "XML layer / xmllint --noout=ours/tree:<=:2" \
  --ratio "XML layer / xmllint --stream (no goal)=ours/stream"
