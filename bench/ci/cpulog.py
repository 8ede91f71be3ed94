#!/usr/bin/env python3
"""Compiler and linker launcher that logs each job's CPU time.

    KX_CPULOG=/path/log cmake -DCMAKE_CXX_COMPILER_LAUNCHER=bench/ci/cpulog.py \
        -DCMAKE_CXX_LINKER_LAUNCHER=bench/ci/cpulog.py ...

Runs the command and appends a line in the layout of a ninja log (start 0,
end = the job's user + system CPU milliseconds, its output) to $KX_CPULOG,
so that `bench/ci/cost.py` sums CPU time per package the way it sums the
wall time of a `.ninja_log`.  CPU time hardly changes with the machine's
load, which a parallel build's wall times do.
"""
import os
import sys

args = sys.argv[1:]
pid = os.fork()
if pid == 0:
    try:
        os.execvp(args[0], args)
    finally:
        os._exit(127)  # the program could not be started
_, status, usage = os.wait4(pid, 0)
out = args[args.index("-o") + 1] if "-o" in args else "?"
log = os.environ.get("KX_CPULOG")
if log:
    ms = int((usage.ru_utime + usage.ru_stime) * 1000)
    with open(log, "a") as f:
        f.write(f"0\t{ms}\t0\t{out}\t0\n")
sys.exit(os.waitstatus_to_exitcode(status))
