#!/usr/bin/python3
"""Summary of benchmark rounds: each figure as min / median / max, and
ratios taken round by round (so that a drift of the machine's speed during
the run does not move them), each against its goal.

  rounds.py FILE [--figure LABEL=NAME]... [--ratio LABEL=A/B[:OP:GOAL]]...

FILE holds a header line of figure names and one line of numbers (ms) per
round.  A ratio is A/B of each round; OP is ">=" (at least GOAL) or "<="
(at most GOAL); the verdict is taken on the median.  A ratio without a
goal is printed as it is.
"""
import statistics
import sys


def spread(values, unit):
    fmt = "{:.2f}" if unit == "x" else "{:.0f}"
    lo, mid, hi = min(values), statistics.median(values), max(values)
    return f"{fmt.format(lo)} / {fmt.format(mid)} / {fmt.format(hi)} {unit}", mid


def main(argv):
    with open(argv[1]) as f:
        names = f.readline().split()
        rows = [list(map(float, line.split())) for line in f if line.strip()]
    cols = {n: [r[i] for r in rows] for i, n in enumerate(names)}
    print(f"rounds: {len(rows)} (min / median / max)")
    args = argv[2:]
    width = 44
    for i in range(0, len(args), 2):
        kind, spec = args[i], args[i + 1]
        label, rest = spec.split("=", 1)
        if kind == "--figure":
            text, _ = spread(cols[rest], "ms")
            print(f"{label:<{width}} {text}")
            continue
        pair, _, goal_spec = rest.partition(":")
        a, b = pair.split("/")
        ratios = [x / y if y else float("inf") for x, y in zip(cols[a], cols[b])]
        text, mid = spread(ratios, "x")
        if not goal_spec:
            print(f"{label:<{width}} {text}")
            continue
        op, goal = goal_spec.split(":")
        g = float(goal)
        met = mid >= g if op == ">=" else mid <= g
        print(f"{label:<{width}} {text}  goal {op} {goal} x: {'met' if met else 'NOT met'}")


if __name__ == "__main__":
    main(sys.argv)
