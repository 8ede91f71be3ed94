# Phase timings for the build scripts (sourced).  `kx_phase <name> <command...>`
# runs a command and records its wall-clock seconds and the CPU seconds of
# everything it started; `kx_phase_table` prints one row per phase and the
# total.  A failing command stops the script (after the table) with its status.
KX_PHASE_ROWS=()
KX_PHASE_START=$EPOCHREALTIME

# KX_CPU := CPU seconds (user + system) of all waited-for children of this
# shell so far.  `times` must run in this shell, not in a subshell.
_kx_children_cpu()
{
    local f
    f=$(mktemp)
    times > "$f"
    KX_CPU=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); sub("s", "", p[2]); n += p[1] * 60 + p[2] } print n }' "$f")
    rm -f "$f"
}

kx_phase()
{
    local name=$1 rc=0 t0 c0 t1 c1
    shift
    t0=$EPOCHREALTIME
    _kx_children_cpu
    c0=$KX_CPU
    "$@" || rc=$?
    t1=$EPOCHREALTIME
    _kx_children_cpu
    c1=$KX_CPU
    KX_PHASE_ROWS+=("$(awk -v n="$name" -v w="$(echo "$t1 - $t0" | bc)" -v c="$(echo "$c1 - $c0" | bc)" -v rc="$rc" \
        'BEGIN { printf "%-22s %9.1f %9.1f%s", n, w, c, (rc == 0 ? "" : "   FAILED (" rc ")") }')")
    # As it goes too, so a long run shows where it is.
    echo "== phase ${KX_PHASE_ROWS[-1]}"
    if [ "$rc" != 0 ]; then
        kx_phase_table
        exit "$rc"
    fi
}

kx_phase_table()
{
    local total c
    total=$(echo "$EPOCHREALTIME - $KX_PHASE_START" | bc)
    _kx_children_cpu
    c=$KX_CPU
    echo
    printf '%-22s %9s %9s\n' "phase" "wall s" "cpu s"
    local r
    for r in "${KX_PHASE_ROWS[@]}"; do echo "$r"; done
    printf '%-22s %9.1f %9.1f\n' "total" "$total" "$c"
}
