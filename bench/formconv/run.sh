#!/usr/bin/env bash
# Form conversions against fpc: writes COUNT random forms (gen_forms.py),
# converts each from text to binary and back with ours and with the
# fpcforms peer (one process each, file to file), and prints both times.
#   bench/formconv/run.sh [build-dir] [count]
set -euo pipefail
build=${1:-build/ci}
count=${2:-3000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/forms" "$work/ours" "$work/fpc"
/usr/bin/python3 "$here/../../testsupport/fpcforms/gen_forms.py" "$work/forms" "$count" 5
"$build/bin/bench_formconv" "$work/forms" "$work/ours"
for f in "$work"/forms/*.txt; do
  n=$(basename "$f")
  echo "t2b $f $work/fpc/$n.bin"
  echo "b2t $work/fpc/$n.bin $work/fpc/$n.b2t"
done > "$work/list"
start=$(date +%s%N)
"$build/bin/fpcforms" batch "$work/list"
end=$(date +%s%N)
echo "fpc: $count forms, $(( (end - start) / 1000000 )) ms"
