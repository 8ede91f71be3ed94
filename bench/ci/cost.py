#!/usr/bin/env python3
"""Where a CI run's time goes, per package, and what 75 packages would cost.

    bench/ci/cost.py NINJA_LOG... [--tests-log RUN_OUTPUT [--build BUILD_DIR]]

Each ninja log is the `.ninja_log` of one preset's build (ninja keeps it in
the build folder); job times are summed per folder of the job's output.  A
folder below one of the package roots (remote/, targets/, sdk/, debugger/,
translation/, ...) counts as a package; the rest (platform/, testsupport/,
host/) is the base that every run pays once.  With `--tests-log` (the
output of a test run; ctest prints seconds per test executable at its end),
each executable's test time goes to the package whose folder declares it
(looked up in a configured build folder of the same tree, `--build`).

The projection is linear: base + 75 x (the mean package), the way the
packages built so far suggest; build time is divided by the cores and test
time by twice the cores (ctest's parallelism in CI; tests mostly wait on
peers).  Job times of a parallel build are wall times per job; on a loaded
machine they overstate CPU time.
"""
import argparse
import collections
import os
import re
import sys

PACKAGE_ROOTS = ("remote/", "targets/", "sdk/", "debugger/", "translation/", "personality/",
                 "designer/", "markup/", "editor/", "data/", "webservices/", "design/")
TARGET = 75


def package_of(output: str) -> str | None:
    path = output.split("/CMakeFiles/")[0]
    if not path.startswith(PACKAGE_ROOTS):
        return None
    parts = path.split("/")
    # fuzz/ and tests/ folders belong to the package above them
    while parts and parts[-1] in ("fuzz", "tests", "fixtures"):
        parts.pop()
    return "/".join(parts)


def read_ninja_log(path: str) -> dict[str, float]:
    """Seconds per package (None: base) from one ninja log, last entry of each output."""
    last: dict[str, tuple[int, int]] = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            start, end, _, output, _ = line.rstrip("\n").split("\t")
            last[output] = (int(start), int(end))
    sums: dict[str, float] = collections.defaultdict(float)
    for output, (start, end) in last.items():
        if output.endswith("cmake.verify_globs"):
            continue
        sums[package_of(output) or "(base)"] += (end - start) / 1000.0
    return sums


def log_name(path: str) -> str:
    """A column name: "ci" for build/ci/.ninja_log, "asan" for a copy named asan.ninja_log."""
    base = os.path.basename(path)
    if base == ".ninja_log":
        return os.path.basename(os.path.dirname(os.path.abspath(path)))
    return base.removesuffix(".ninja_log")


def target_folders(build: str) -> dict[str, str]:
    """Target name -> the folder (relative to the build) that declares it."""
    folders = {}
    for root, dirs, _ in os.walk(build):
        if os.path.basename(root) == "CMakeFiles":
            for d in dirs:
                if d.endswith(".dir"):
                    folders[d[:-4]] = os.path.relpath(os.path.dirname(root), build)
    return folders


def read_label_summary(path: str) -> dict[str, float]:
    """Test seconds per test executable from ctest's "Label Time Summary" in a run's output
    (summed over the run's test phases: the release build's and the sanitizer build's)."""
    times: dict[str, float] = collections.defaultdict(float)
    pattern = re.compile(r"^(\S+)\s+=\s+([0-9.]+) sec\*proc")
    with open(path, errors="replace") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                times[m.group(1)] += float(m.group(2))
    return times


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("logs", nargs="+")
    ap.add_argument("--tests-log", help="output of a test run (ctest's label summary: seconds per test executable)")
    ap.add_argument("--cores", type=int, default=2, help="cores of the projected machine")
    ap.add_argument("--build", default="build/asan", help="a configured build folder of the same tree")
    args = ap.parse_args()

    per_log = [(log_name(p), read_ninja_log(p)) for p in args.logs]
    packages = sorted({k for _, s in per_log for k in s if k != "(base)"})

    tests: dict[str, float] = collections.defaultdict(float)
    if args.tests_log:
        folders = target_folders(args.build)
        for exe, seconds in read_label_summary(args.tests_log).items():
            if exe == "corpus":  # a second label of tests counted under their program's
                continue
            tests[package_of(folders.get(exe, "") + "/CMakeFiles/x") or "(base)"] += seconds

    header = ["folder"] + [n for n, _ in per_log] + (["tests"] if args.tests_log else []) + ["total"]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    totals = collections.defaultdict(float)
    for key in ["(base)"] + packages:
        row = [s.get(key, 0.0) for _, s in per_log] + ([tests.get(key, 0.0)] if args.tests_log else [])
        for i, v in enumerate(row):
            totals[i] += v
        print("| " + " | ".join([key] + [f"{v:.0f}" for v in row] + [f"{sum(row):.0f}"]) + " |")

    n = len(packages)
    def cost(key: str) -> float:
        # builds keep every core busy; tests mostly wait, ctest runs twice the cores at once
        build = sum(s.get(key, 0.0) for _, s in per_log)
        return build / args.cores + tests.get(key, 0.0) / (2 * args.cores)
    base = cost("(base)")
    mean = sum(cost(p) for p in packages) / n if n else 0.0
    print()
    print(f"{n} packages on {args.cores} cores: base {base / 60:.1f} min, "
          f"mean package {mean / 60:.1f} min; "
          f"projection at {TARGET} packages: {(base + TARGET * mean) / 60:.0f} min")
    return 0


if __name__ == "__main__":
    sys.exit(main())
