#!/usr/bin/env bash
# What CI runs (.ci/run): installs what is needed, checks the sources' format
# (scripts/format.sh --check), configures and builds the
# release preset "ci" and the sanitizer preset "asan" (each its runtime and
# its tests, target kx_tests; no benchmarks), runs the whole suite in the
# release build, then the suite under the sanitizers without the tests over
# real corpora (label "corpus", see docs/testing.md: they ran in the release
# build), then the debugger engine's tests under ThreadSanitizer (preset
# "tsan", which builds only those), and ends with a table of phase timings
# and the compiler cache's hit rate.
#
#   scripts/test.sh            as CI does
#   scripts/test.sh ci         the release build's whole suite only
#   scripts/test.sh asan       the sanitizer build's whole suite, corpus tests too
#   scripts/test.sh ci asan    both, each whole
#
# KX_TEST_JOBS sets ctest's parallelism (default: twice the cores, as many
# tests wait on processes and sockets rather than compute).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh

test_presets=("$@")
# CI's form (no presets named) runs both builds' tests, the corpus tests in
# the release build only, and adds the engine's tests under tsan;
# KX_ENGINE_TSAN=1 adds them to a run with presets named, KX_ENGINE_TSAN=0
# leaves them out of CI's form.
engine_tsan=0
ci_form=0
[ ${#test_presets[@]} -gt 0 ] || { test_presets=(ci asan); engine_tsan=1; ci_form=1; }
case "${KX_ENGINE_TSAN:-}" in 1) engine_tsan=1 ;; 0) engine_tsan=0 ;; esac
jobs=${KX_TEST_JOBS:-$(( 2 * $(nproc) ))}

# This run's compiler-cache statistics, apart from other builds' counts.
mkdir -p build
export CCACHE_STATSLOG="$PWD/build/ccache-stats.log"
rm -f "$CCACHE_STATSLOG"

configure_all()
{
    local p
    for p in "${test_presets[@]}"; do cmake --preset "$p" >/dev/null; done
    if [ "$engine_tsan" = 1 ]; then cmake --preset tsan >/dev/null; fi
}

# The ctest arguments of a preset's run: in CI's form the sanitizer run
# leaves out what the release run covered (the tests over real corpora).
ctest_args()
{
    if [ "$ci_form" = 1 ] && [ "$1" = asan ]; then echo "-LE ^corpus$"; fi
}

# A suite runs as one ctest test, so its skipped cases are listed after the
# run, passed or failed.
run_tests()
{
    local rc=0
    # shellcheck disable=SC2046
    ctest --preset "$1" -j "$jobs" $(ctest_args "$1") || rc=$?
    bash scripts/skipped-cases.sh "build/$1/Testing/Temporary/LastTest.log" || true
    return "$rc"
}

# A build of one preset's target, which fails on a warning the tree is kept
# clean of (scripts/held-warnings.sh): the check reads the build's output
# rather than adding -Werror flags, which would change every compile command
# and so make every cached object stale.
build_preset()
{
    local log="build/$1/build-output.log" rc=0
    cmake --build --preset "$1" --target "$2" 2>&1 | tee "$log" || rc=$?
    bash scripts/held-warnings.sh "$log" >&2 || return 1
    return "$rc"
}

kx_phase install bash scripts/install-deps.sh
# The house style (.clang-format): a source that differs from its formatted
# form fails the run before anything is built.
if [ "$ci_form" = 1 ]; then kx_phase format bash scripts/format.sh --check; fi
kx_phase configure configure_all
# Each preset builds what its tests run (kx_tests: the host, the packages,
# the test programs, the fuzz replays), then runs them, release first: it is
# the quicker and reports a fault that shows only when optimized.
for p in "${test_presets[@]}"; do
    kx_phase "build $p" build_preset "$p" kx_tests
    kx_phase "tests $p" run_tests "$p"
done
if [ "$engine_tsan" = 1 ]; then
    kx_phase "build tsan" build_preset tsan nativedebugengine_tests
    kx_phase "tests tsan" ctest --preset tsan -j "$jobs"
fi
kx_phase_table
bash scripts/ccache-rate.sh "$CCACHE_STATSLOG"
