#!/usr/bin/env bash
# Lists the test cases a ctest run skipped, one line each with the reason the
# case gave: ctest counts a suite that ran as one process as passed even when
# some of its cases skipped.  Reads the run's log (the output of every test).
#
#   scripts/skipped-cases.sh build/asan/Testing/Temporary/LastTest.log
set -euo pipefail
log=${1:?usage: skipped-cases.sh <ctest LastTest.log>}
[ -f "$log" ] || { echo "skipped-cases: no test log at $log" >&2; exit 1; }
awk '
    # GoogleTest: "<file>:<line>: Skipped", the reason on the lines after it,
    # then "[  SKIPPED ] Suite.Case (n ms)".
    / Skipped$/ { reason = ""; inreason = 1; next }
    /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)/ {
        name = $4
        if (!(name in seen)) { seen[name] = 1; order[++n] = name; why[name] = reason }
        inreason = 0
        next
    }
    /^\[/ { inreason = 0 }
    inreason && NF { reason = (reason == "" ? $0 : reason " " $0) }
    END {
        if (n == 0) { print "No test case skipped."; exit }
        printf "%d test case%s skipped (see docs/testing.md):\n", n, (n == 1 ? "" : "s")
        for (i = 1; i <= n; ++i) printf "  skipped: %s: %s\n", order[i], why[order[i]]
    }
' "$log"
