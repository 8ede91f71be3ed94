#!/usr/bin/env bash
# Makes a synthetic NDK of 100,000 files (with a small SDK and JDK beside
# it) and times, in one run, a first-match search for a deep name, a search
# for a name that is nowhere, and a full AutoDetectPaths against
# "find ROOT -iname NAME -print [-quit]" for the same names on the same tree.
#   bench/sdkdetect/run.sh [BUILD_DIR] [WORK_DIR] [FILES] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
work="${2:-${TMPDIR:-/tmp}/bench-sdkdetect}"
files="${3:-100000}"
runs="${4:-5}"
cmake --build "$build" --target bench_sdkdetect >/dev/null
mkdir -p "$work"
work="$(cd "$work" && pwd)"
"$build/bin/bench_sdkdetect" make "$work" "$files"
"$build/bin/bench_sdkdetect" compare "$work" "$runs"
