#!/usr/bin/env bash
# Fails on a build's output that holds a warning the tree is kept clean of:
# an ambiguous else (-Wdangling-else) or a range loop that copies or
# converts each element (-Wrange-loop-construct).  scripts/test.sh runs it
# over each preset's build output (the compiler cache replays a cached
# compile's warnings, so a warm build is checked too).
#
#   scripts/held-warnings.sh BUILD-OUTPUT-LOG
set -euo pipefail
held='\[-W(dangling-else|range-loop-construct)\]'
if grep -Eq "$held" "$1"; then
    echo "the build printed warnings the tree is kept clean of:"
    grep -E "$held" "$1"
    exit 1
fi
