#!/usr/bin/env bash
# The house style (.clang-format) over the tree's C and C++ sources, with
# Debian 12's clang-format (14): another version lays some lines out
# differently, so CI and this script name the same one.
#
#   scripts/format.sh                  formats every source in place
#   scripts/format.sh --check          lists the sources that differ from their
#                                      formatted form; exits 1 if there are any
#   scripts/format.sh [--check] F...   the same over the files named
#
# Files outside the tree are held to the same style file.  Left as they stand: sources that are data rather than code (expected
# outputs under golden/, test inputs under fixture(s)/ and corpus/, the
# debuggees whose line numbers the debugger tests name, and the code
# templates the wizards copy out under ObjRepos/ and templates/).
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || formatter=clang-format
left_out='(^|/)(golden|fixtures?|corpus|ObjRepos|templates)/|^testsupport/debuggees/'

files=$(mktemp)
trap 'rm -f "$files"' EXIT
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi

if [ $# -gt 0 ]; then
    printf '%s\n' "$@"
else
    git ls-files -- '*.cpp' '*.h' '*.c' '*.hpp' '*.cc'
fi | { grep -E '\.(cpp|h|c|hpp|cc)$' || true; } | { grep -vE "$left_out" || true; } | while read -r f; do
    if [ -f "$f" ]; then echo "$f"; fi
done >"$files"
[ -s "$files" ] || exit 0
if [ "$check" = 0 ]; then
    xargs -P "$(nproc)" -n 40 "$formatter" --style="file:$PWD/.clang-format" -i <"$files"
    exit 0
fi

# One line per source that differs.
differ=$(xargs -P "$(nproc)" -n 40 sh -c '
    style=$1; shift
    for f; do "$0" --style="file:$style" --dry-run -Werror "$f" >/dev/null 2>&1 || echo "$f"; done' \
    "$formatter" "$PWD/.clang-format" <"$files" | sort)
if [ -n "$differ" ]; then
    echo "$differ" | sed 's/^/not in the house style: /'
    echo "format: $(echo "$differ" | wc -l) source(s) differ; scripts/format.sh FILE... formats them" >&2
    exit 1
fi
