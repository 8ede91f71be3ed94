#!/usr/bin/env bash
# Prints the peak memory of decoding a big listing and a big flat JSON list
# (environment) answer from the stand-in agent, through the agent client and
# through the flat C interface, against the answer's size.
#   bench/listing/run.sh [BUILD_DIR] [ANSWER_MB]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/ci}"
mb="${2:-50}"
cmake --build "$build" --target bench_listing standinagent >/dev/null
"$build/bin/bench_listing" "$build/bin/standinagent" "$mb"
