"""The Python module's speed beside the command line's: a study of 9 991 powered designs
(their tables) on one thread and on four, from Python as numpy columns and from the
program as JSON read by json.loads; one design's figures; the best of five runs each.

Usage: PYTHONPATH=BUILD/python python3 bench/python_bench.py BUILD/korvane"""
import json
import subprocess
import sys
import time

import korvane

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "build/korvane"
VARY = {"W": (600, 1599, 0.1)}


def best(run, times=5):
    seconds = []
    for _ in range(times):
        start = time.perf_counter()
        run()
        seconds.append(time.perf_counter() - start)
    return min(seconds)


def command_line(jobs):
    out = subprocess.run([PROGRAM, "study", "--set", "kind=powered", "--vary", "W=600:1599:0.1", "--jobs", str(jobs),
                          "--format", "json"], capture_output=True, check=True).stdout
    json.loads(out)


print(f"{'study of 9991 designs':<34}{'jobs 1':>10}{'jobs 4':>10}")
rows = [("korvane.study (numpy)", lambda jobs: korvane.study({"kind": "powered"}, vary=VARY, jobs=jobs)),
        ("korvane.study(frame=True)", lambda jobs: korvane.study({"kind": "powered"}, vary=VARY, jobs=jobs, frame=True)),
        ("korvane study --format json", command_line)]
korvane.study({"kind": "powered"}, vary={"W": (600, 601, 1)}, frame=True)  # pandas imported once, before timing
for name, run in rows:
    print(f"{name:<34}" + "".join(f"{best(lambda: run(jobs)) * 1e3:>8.1f}ms" for jobs in (1, 4)))
one = best(lambda: [korvane.design({"kind": "powered", "W": 1200}) for _ in range(1000)])
print(f"korvane.design, estimate included: {one * 1e3:.1f} us a design")
