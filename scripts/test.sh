#!/usr/bin/env bash
# What CI runs (.ci/run): installs what is needed, configures and builds the
# release preset "ci" (the one scripts/run-host.sh starts) and the sanitizer
# preset "asan", runs the whole suite once, under the sanitizers, then the
# debugger engine's tests under ThreadSanitizer (preset "tsan", which builds
# only those), and ends with a table of phase timings and the compiler
# cache's hit rate.
#
#   scripts/test.sh            as CI does
#   scripts/test.sh ci         the release build's tests instead
#   scripts/test.sh ci asan    both
#
# KX_TEST_JOBS sets ctest's parallelism (default: twice the cores, as many
# tests wait on processes and sockets rather than compute).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh

test_presets=("$@")
# CI's form (no presets named) adds the engine's tests under tsan;
# KX_ENGINE_TSAN=1 adds them to a run with presets named, KX_ENGINE_TSAN=0
# leaves them out of CI's form.
engine_tsan=0
[ ${#test_presets[@]} -gt 0 ] || { test_presets=(asan); engine_tsan=1; }
case "${KX_ENGINE_TSAN:-}" in 1) engine_tsan=1 ;; 0) engine_tsan=0 ;; esac
build_presets=(ci)
for p in "${test_presets[@]}"; do
    [[ " ${build_presets[*]} " == *" $p "* ]] || build_presets+=("$p")
done
jobs=${KX_TEST_JOBS:-$(( 2 * $(nproc) ))}

# This run's compiler-cache statistics, apart from other builds' counts.
mkdir -p build
export CCACHE_STATSLOG="$PWD/build/ccache-stats.log"
rm -f "$CCACHE_STATSLOG"

configure_all()
{
    local p
    for p in "${build_presets[@]}"; do cmake --preset "$p" >/dev/null; done
    if [ "$engine_tsan" = 1 ]; then cmake --preset tsan >/dev/null; fi
}

kx_phase install bash scripts/install-deps.sh
kx_phase configure configure_all
for p in "${build_presets[@]}"; do
    # A preset whose tests do not run here builds only what the main program
    # needs (the host and the packages), not its tests.
    if [[ " ${test_presets[*]} " == *" $p "* ]]; then
        kx_phase "build $p" cmake --build --preset "$p"
    else
        kx_phase "build $p" cmake --build --preset "$p" --target kx_runtime
    fi
done
# A suite runs as one ctest test, so its skipped cases are listed after the
# run, passed or failed.
run_tests()
{
    local rc=0
    ctest --preset "$1" -j "$jobs" || rc=$?
    bash scripts/skipped-cases.sh "build/$1/Testing/Temporary/LastTest.log" || true
    return "$rc"
}
for p in "${test_presets[@]}"; do
    kx_phase "tests $p" run_tests "$p"
done
if [ "$engine_tsan" = 1 ]; then
    kx_phase "build tsan" cmake --build --preset tsan --target nativedebugengine_tests
    kx_phase "tests tsan" ctest --preset tsan -j "$jobs"
fi
kx_phase_table
bash scripts/ccache-rate.sh "$CCACHE_STATSLOG"
