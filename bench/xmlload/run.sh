#!/usr/bin/env bash
# Load time of a large notes file: the translation tools' XML layer
# (libxml2), the Qt document model and `xmllint --stream --noout`, each the
# best of three runs in processes of their own.  Goal: the XML layer within
# twice xmllint --stream.
#   bench/xmlload/run.sh [BUILD_DIR] [UNITS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
units="${2:-120000}"
cmake --build "$build" --target bench_xmlload >/dev/null
bin="$build/bin/bench_xmlload"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/big.xlf"
"$bin" gen "$file" "$units"
best() { sort -n | head -1; }
ours=$(for i in 1 2 3; do "$bin" ours "$file"; done | best)
qt=$(for i in 1 2 3; do "$bin" qt "$file"; done | best)
lint=$(for i in 1 2 3; do
  s=$(date +%s%N); xmllint --stream --noout "$file"; e=$(date +%s%N); echo $(( (e - s) / 1000000 ))
done | best)
echo "file: $(stat -c %s "$file") bytes, $units units; load average: $(cut -d' ' -f1 /proc/loadavg)"
awk -v o="$ours" -v q="$qt" -v l="$lint" 'BEGIN {
  printf "translation XML layer (libxml2): %6d ms  %.2f x xmllint --stream\n", o, o / l
  printf "Qt document model:               %6d ms  %.2f x xmllint --stream\n", q, q / l
  printf "xmllint --stream --noout:        %6d ms\n", l }'
