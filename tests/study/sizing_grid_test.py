#!/usr/bin/env python3
"""size against a grid: on the README's sizing examples and on the problems below, a
study of the same two free parameters at 50 steps each finds no design that meets every
requirement and is better than size's optimum by more than 0.2 % of the objective; the
optimum written by --out, read back by design, meets every requirement and gives the
same objective.

Usage: sizing_grid_test.py <build dir> <source dir>
"""
import csv
import io
import json
import os
import shlex
import subprocess
import sys
import tempfile

build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
korvane = os.path.join(build, "korvane")
examples = os.path.join(source, "examples")

# Problems of our own: a 15 m sailplane and a two-seat trainer.
OWN = [
    f"size {examples}/sailplane.toml --free B=12:18 --free W=300:525 --minimise Sinkcmin "
    "--require AR<=25 --require W/S>=32",
    f"size {examples}/trainer.toml --free B=26:40 --free W=1400:1800 --maximise estimate.RC_max "
    "--require Vso<=52 --require W/S<=13",
]


def readme_lines():
    """The commands of the README's sizing section, as shown."""
    lines, inside = [], False
    with open(os.path.join(source, "README.md")) as f:
        for line in f:
            if line.startswith("## "):
                inside = line.startswith("## Sizing")
            elif inside and line.startswith("build/korvane "):
                lines.append(line.strip()[len("build/korvane "):].replace("examples/", examples + "/"))
    return lines


def readme_examples():
    return [line for line in readme_lines() if line.startswith("size ")]


def run(args, expect=0):
    done = subprocess.run([korvane] + args, capture_output=True, text=True)
    if done.returncode != expect:
        raise AssertionError(f"{' '.join(args)}: status {done.returncode}: {done.stderr}")
    return done.stdout


def holds(value, bound, limit):
    return value <= limit if bound == "<=" else value >= limit


def split_requirement(text):
    at = text.find("<=") if "<=" in text else text.find(">=")
    return text[:at], text[at:at + 2], float(text[at + 2:])


def design_figure(design, symbol):
    for group in ("inputs", "outputs"):
        if symbol in design.get(group, {}):
            return design[group][symbol]["value"]
    if symbol.startswith("estimate."):
        return design["estimate"][symbol[len("estimate."):]]["value"]
    return design["table"]["figures"][symbol]["value"]


def sizing_options(args):
    """The sizing's own options of a command, without its --out and --format."""
    kept, k = [], 1
    while k < len(args):
        if args[k] in ("--free", "--require", "--maximise", "--minimise"):
            kept += args[k:k + 2]
        k += 2 if args[k] in ("--free", "--require", "--maximise", "--minimise", "--out", "--format",
                              "--set", "--units", "--kind") else 1
    return kept


def check(command, work):
    args = shlex.split(command)
    # The options the sizing takes; the rest (the file, --set, --units) the study takes too.
    frees, requirements, objective, sense, common = [], [], None, None, []
    k = 1
    while k < len(args):
        if args[k] in ("--free", "--require", "--maximise", "--minimise", "--out", "--format", "--set", "--units",
                       "--kind"):
            value = args[k + 1]
            if args[k] == "--free":
                frees.append(value)
            elif args[k] == "--require":
                requirements.append(split_requirement(value))
            elif args[k] in ("--maximise", "--minimise"):
                objective, sense = value, args[k]
            elif args[k] in ("--set", "--units", "--kind"):
                common += args[k:k + 2]
            k += 2
        else:
            common.append(args[k])
            k += 1
    out = os.path.join(work, "optimum.toml")
    result = json.loads(run(["size"] + common + sizing_options(args) + ["--format", "json", "--out", out]))
    best = result["objective"]["value"]
    # Every constraint the report shows holds on the design read back, and its objective is the same.
    design = json.loads(run(["design", out, "--table", "--format", "json"]))
    assert abs(design_figure(design, objective) - best) <= 1e-6 * max(abs(best), 1), (command, "objective")
    for c in result["constraints"]:
        value = design_figure(design, c["figure"])
        assert holds(value, c["bound"], c["limit"]), (command, c, value)
    if len(frees) != 2 or any(f.startswith("S=") for f in frees):
        return best, None
    varies = []
    for f in frees:
        name, rng = f.split("=")
        lo, hi = (float(v) for v in rng.split(":"))
        varies += ["--vary", f"{name}={lo!r}:{hi!r}:{(hi - lo) / 49!r}"]
    columns = ",".join(dict.fromkeys([objective] + [r[0] for r in requirements]))
    study = run(["study"] + common + varies + ["--columns", columns, "--format", "csv"])
    rows = list(csv.DictReader(io.StringIO(study)))
    assert len(rows) == 2500, (command, len(rows))
    header = list(rows[0].keys())

    def column(symbol):
        return next(h for h in header if h == symbol or h.startswith(symbol + " ("))

    grid = None
    for row in rows:
        try:
            value = float(row[column(objective)])
            if not all(holds(float(row[column(s)]), b, l) for s, b, l in requirements):
                continue
        except ValueError:  # a design that fails, or a figure with no value
            continue
        if grid is None or (value > grid if sense == "--maximise" else value < grid):
            grid = value
    assert grid is not None, (command, "the grid has no feasible design")
    better = (grid - best) if sense == "--maximise" else (best - grid)
    assert better <= 0.002 * abs(best), (command, "the grid finds better", grid, best)
    return best, grid


failures = 0
cases = readme_examples() + OWN
if len(readme_examples()) < 2:
    print("FAILED: the README's sizing section has fewer than two size examples")
    failures += 1
with tempfile.TemporaryDirectory() as work:
    for line in readme_lines():  # each runs as shown (its --out files land in work)
        done = subprocess.run([korvane] + shlex.split(line), capture_output=True, cwd=work)
        print(("ok" if done.returncode == 0 else "FAILED") + f": README: {line}")
        failures += done.returncode != 0
    for case in cases:
        try:
            best, grid = check(case, work)
            print(f"ok: {case}: size {best}, grid {grid}")
        except AssertionError as e:
            print(f"FAILED: {case}: {e}")
            failures += 1
sys.exit(1 if failures else 0)
