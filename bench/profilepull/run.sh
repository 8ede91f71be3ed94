#!/usr/bin/env bash
# Pulls a tree of 30,000 small files from the stand-in agent twice in one
# run: with the bare agent client's GetFiles, and through the remote profile
# service's GetProfileFiles with its progress window shown offscreen; prints
# both times, their ratio and the goal.
#   bench/profilepull/run.sh [BUILD_DIR] [WORK_DIR] [FILES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
work="${2:-${TMPDIR:-/tmp}/bench-profilepull}"
files="${3:-30000}"
cmake --build "$build" --target bench_profilepull standinagent >/dev/null
mkdir -p "$work"
work="$(cd "$work" && pwd)"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/bench_profilepull" "$work" "$build/bin/standinagent" "$files"
