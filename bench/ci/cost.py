#!/usr/bin/env python3
"""Where a CI run's time goes, per package, and what 75 packages would cost.

    bench/ci/cost.py NINJA_LOG... [--tests-log RUN_OUTPUT [--build BUILD_DIR]]

Each ninja log is the `.ninja_log` of one preset's build (ninja keeps it in
the build folder); job times are summed per folder of the job's output.  A
job whose output lies in a package's folder (found from the kx_package()
calls of the tree) counts for that package; the rest (platform/,
testsupport/, host/, tests/) is the base that every run pays once.  With `--tests-log` (the
output of a test run; ctest prints seconds per test executable at its end),
each executable's test time goes to the package whose folder declares it
(looked up in a configured build folder of the same tree, `--build`).

The projection is linear: base + N x (the mean package), the way the
packages built so far suggest, printed for the packages there are and per
added package, with how many more packages fit each CI budget; build time is divided by the cores and test
time by twice the cores (ctest's parallelism in CI; tests mostly wait on
peers).  Job times of a parallel build are wall times per job; on a loaded
machine they overstate CPU time.
"""
import argparse
import collections
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TARGET = 75
BASE_FOLDERS = {"platform", "host", "testsupport", "tests", "bench", "cmake", "scripts", "docs", "packages", "build"}


def package_folders(root: str = ROOT) -> list[str]:
    """The folder of every package: where a kx_package() call declares it, or the
    folder above when that one carries the package's name (a package built from
    two folders, such as translation/translationkernel/{core,editor})."""
    folders = []
    for top in sorted(os.listdir(root)):
        if top in BASE_FOLDERS or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for d, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [x for x in dirs if x not in ("build", "fixture", "fixtures", "corpus", "golden")]
            if "CMakeLists.txt" not in files:
                continue
            with open(os.path.join(d, "CMakeLists.txt"), errors="replace") as f:
                m = re.search(r"^\s*kx_package\s*\(\s*(\w+)", f.read(), re.M)
            if m:
                rel = os.path.relpath(d, root)
                parent = os.path.dirname(rel)
                folders.append(parent if os.path.basename(parent) == m.group(1) else rel)
    return sorted(set(folders), key=len, reverse=True)


PACKAGES = package_folders()


def package_of(output: str) -> str | None:
    path = output.split("/CMakeFiles/")[0]
    for folder in PACKAGES:
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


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
    ap.add_argument("--budget", type=float, default=0.0, help="the run's budget in minutes (how many packages fit)")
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
    total = base + n * mean
    print(f"{n} packages on {args.cores} cores: base {base / 60:.1f} min, "
          f"mean package {mean / 60:.1f} min; "
          f"projection at {max(n, TARGET)} packages: {(base + max(n, TARGET) * mean) / 60:.0f} min; "
          f"each added package +{mean / 60:.2f} min")
    if args.budget and mean > 0:
        room = int((args.budget * 60 - total) // mean)
        print(f"budget {args.budget:.0f} min: {room} more packages fit" if room >= 0
              else f"budget {args.budget:.0f} min: over by {-room} packages' worth")
    return 0


if __name__ == "__main__":
    sys.exit(main())
