#!/usr/bin/env bash
# CI's run as CI makes it: a fresh clone of this repository's HEAD in a
# temporary folder, `.ci/run` there on two cores.  Prints the phase table and
# the compiler cache's hit rate of that run.
#
#   bench/ci/run.sh warm [cores]   with the user's compiler cache (what your
#                                  own builds on this machine filled);
#                                  budget 30 minutes on two cores
#   bench/ci/run.sh cold [cores]   with an empty cache of its own;
#                                  budget 45 minutes on eight cores
#
# cores: a taskset list, default "0,1" warm and "0-7" cold.  The clone is
# removed afterwards.  Prints the run's wall time against its budget (exit
# status 2 when the run passed but missed it).
# After the phase table, bench/ci/cost.py prints where the time went per
# package (both builds' ninja logs, the test phases' seconds per test
# program) and the projection to 75 packages on the cores given.
set -euo pipefail
mode=${1:?warm or cold}
case $mode in
cold) cores=${2:-0-7} budget=45 ;;
warm) cores=${2:-0,1} budget=30 ;;
*) echo "usage: $0 warm|cold [cores]" >&2; exit 2 ;;
esac
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/kx-ci-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone -q "$repo" "$work/src"
git -C "$work/src" checkout -q "$(git -C "$repo" rev-parse HEAD)"
[ "$mode" = cold ] && export CCACHE_DIR="$work/ccache"
echo "$mode run of $(git -C "$repo" rev-parse --short HEAD) on cores $cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
rc=0
start=$(date +%s)
taskset -c "$cores" bash "$work/src/.ci/run" 2>&1 | tee "$work/run.log" || rc=$?
wall=$(($(date +%s) - start))
ncores=$(taskset -c "$cores" nproc)
logs=()
for p in ci asan tsan; do
    [ -f "$work/src/build/$p/.ninja_log" ] && logs+=("$work/src/build/$p/.ninja_log")
done
if [ ${#logs[@]} -gt 0 ]; then
    echo
    python3 "$repo/bench/ci/cost.py" "${logs[@]}" --tests-log "$work/run.log" --build "$work/src/build/asan" \
        --cores "$ncores" --budget "$budget" || true
fi
echo
verdict="met"
[ "$wall" -le $((budget * 60)) ] || verdict="NOT MET"
printf '%s run on %s cores: %d min %02d s, budget %d min: %s (load at the end %s)\n' "$mode" "$ncores" \
    $((wall / 60)) $((wall % 60)) "$budget" "$verdict" "$(cut -d' ' -f1-3 /proc/loadavg)"
[ "$rc" -ne 0 ] && exit "$rc"
[ "$verdict" = met ] || exit 2
exit 0
