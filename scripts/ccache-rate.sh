#!/usr/bin/env bash
# Prints the compiler cache's hit rate of the builds that wrote a stats log
# (CCACHE_STATSLOG), and the files that missed when there are few.
# Usage: scripts/ccache-rate.sh <stats log>
set -euo pipefail
log=${1:?stats log}
if ! command -v ccache >/dev/null; then
    echo "compiler cache: none (ccache is not installed)"
    exit 0
fi
if [ ! -s "$log" ]; then
    echo "compiler cache: nothing compiled"
    exit 0
fi
awk '
    /^# / { file = substr($0, 3); n++; next }
    /^(direct|preprocessed)_cache_hit$/ { hit[n] = 1 }
    /^cache_miss$/ { miss[n] = 1; name[n] = file }
    END {
        h = 0; m = 0
        for (i = 1; i <= n; i++) { if (hit[i]) h++; else if (miss[i]) m++ }
        if (h + m == 0) { print "compiler cache: no cacheable compile"; exit }
        printf "compiler cache: %d of %d compiles hit (%.1f%%), %d missed\n", h, h + m, 100 * h / (h + m), m
        if (m > 0 && m <= 20) for (i = 1; i <= n; i++) if (miss[i]) print "  missed: " name[i]
    }' "$log"
