#!/usr/bin/env python3
"""Imports the generated large WSDL and the DocBook WSDL with our
command-line importer (the import alone, and the import followed by writing
the Pascal unit and the C++ header and source), gsoap's wsdl2h (import and
header writing) and a zeep client, side by side in one run (each command in a
process of its own, rounds interleaved), and prints wall time, processor
time (user and system) and peak memory (min / median / max) with our ratios
to the peers."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

ZEEP = r'''
import sys, zeep
class Local(zeep.Transport):
    def load(self, url):
        if "://" in url and not url.startswith("file://"):
            raise IOError(url)
        return super().load(url)
zeep.Client(sys.argv[1], transport=Local())
'''


def measure(cmd, cwd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/ci"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    ours = os.path.abspath(os.path.join(build, "bin", "wsdlimp"))
    work = tempfile.mkdtemp(prefix="wsdlbench")
    try:
        run_all(work, ours, rounds)
    finally:
        # The documents and the units written (some 60 MB) go with the run.
        shutil.rmtree(work, ignore_errors=True)


def run_all(work, ours, rounds):
    subprocess.check_call([sys.executable, os.path.join(HERE, "genwsdl.py"), work])
    for doc in ("bench.wsdl", "docbook.wsdl"):
        path = os.path.join(work, doc)
        out = os.path.join(work, doc + ".out")
        os.makedirs(out, exist_ok=True)
        commands = {
            "ours": [ours, "-quiet", path],
            "ours+write": [ours, "-quiet", "-write", out, path],
            # wsdl2h is given the document's name relative to the working
            # folder: given an absolute path, it puts the document's folder
            # before an absolute import location too and fails on DocBook.
            "wsdl2h": ["wsdl2h", "-o", doc + ".h", doc],
            "zeep": ["/usr/bin/python3", "-c", ZEEP, path],
        }
        results = {name: [] for name in commands}
        for _ in range(rounds):
            for name, cmd in commands.items():
                results[name].append(measure(cmd, work))
        print("== %s (%d KB)" % (doc, os.path.getsize(path) // 1024))
        for name, rows in results.items():
            walls = sorted(r[0] for r in rows)
            rss = sorted(r[1] for r in rows)
            codes = set(r[2] for r in rows)
            cpus = sorted(r[3] for r in rows)
            print("  %-10s time %.3f / %.3f / %.3f s   cpu %.3f / %.3f / %.3f s   peak %.0f / %.0f / %.0f MB   exit %s"
                  % (name, walls[0], statistics.median(walls), walls[-1], cpus[0], statistics.median(cpus), cpus[-1],
                     rss[0], statistics.median(rss), rss[-1], ",".join(map(str, sorted(codes)))))
        def median(name, field):
            return statistics.median(r[field] for r in results[name])
        # Wall time is the goal's measure; on a shared machine the processor
        # time (user and system) is the steadier figure.
        for mine, peer in (("ours", "wsdl2h"), ("ours", "zeep"), ("ours+write", "wsdl2h")):
            print("  %s / %s: %.2f wall, %.2f cpu (goal: below 1)"
                  % (mine, peer, median(mine, 0) / median(peer, 0), median(mine, 3) / median(peer, 3)))
        written = sorted(os.listdir(out))
        print("  written: %s (%d KB)" % (", ".join(written) or "nothing",
                                         sum(os.path.getsize(os.path.join(out, f)) for f in written) // 1024))


main()
