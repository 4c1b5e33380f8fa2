#!/usr/bin/env python3
"""One-line breaks of the game, one at a time: does any test notice?

Reads a list of mutations (tools/mutations.txt by default), one a line:

    game/core/GameManager.cpp | fuelTime >= 1 | fuelTime > 1 | the last unit of fuel is never spent

the file, the text to break (it must stand exactly once in the file), what it
becomes (empty: the text goes), and what a player would notice. A '|' in the
code is written '\\|', a line break '\\n'. Lines starting with '#' and blank
lines are passed over. For each mutation the file is changed, the tests are
rebuilt incrementally and run; the file is put back whatever happens (a
failed build, Ctrl-C, a crash of this script). The record goes to stdout and,
with --record, to a file: one line a mutation, CAUGHT, SURVIVED or NOBUILD.

    tools/mutate.py [--list FILE] [--build DIR] [--only SUBSTRING] [--record FILE]
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            # A '|' inside the code is written '\\|', a line break '\\n'.
            parts = [p.strip().replace("\\|", "|").replace("\\n", "\n") for p in re.split(r"(?<!\\)\|", line)]
            if len(parts) != 4:
                sys.exit(f"{path}:{n}: want 'file | text | replacement | effect'")
            out.append((n, *parts))
    return out


def run(cmd, log):
    r = subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    log.write(r.stdout)
    return r.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", default=os.path.join(ROOT, "tools", "mutations.txt"))
    ap.add_argument("--build", default="build-mut")
    ap.add_argument("--only", default="")
    ap.add_argument("--record")
    ap.add_argument("--jobs", default="8")
    a = ap.parse_args()

    muts = [m for m in parse(a.list) if a.only in f"{m[1]} {m[2]} {m[4]}"]
    # A clean start: every mutation is judged against a green tree.
    with open(os.path.join(ROOT, a.build, "mutate.log"), "w") as log:
        if run(["cmake", "--build", a.build, "-j", a.jobs], log) != 0:
            sys.exit("the unbroken tree does not build")
        if run(["ctest", "--test-dir", a.build, "-j", a.jobs], log) != 0:
            sys.exit("the unbroken tree does not pass its tests")

    record = open(a.record, "w", encoding="utf-8") if a.record else None
    counts = {"CAUGHT": 0, "SURVIVED": 0, "NOBUILD": 0}
    for n, rel, old, new, effect in muts:
        path = os.path.join(ROOT, rel)
        with open(path, encoding="utf-8") as f:
            original = f.read()
        if original.count(old) != 1:
            sys.exit(f"line {n}: '{old}' stands {original.count(old)} times in {rel}, not once")
        # Ctrl-C or a kill must not leave the break behind.
        restore = lambda *_: (open(path, "w", encoding="utf-8").write(original), sys.exit(130))
        prev = {s: signal.signal(s, restore) for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
        t0 = time.time()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(old, new))
            with open(os.path.join(ROOT, a.build, "mutate.log"), "a") as log:
                log.write(f"\n==== line {n}: {rel}: {old} -> {new}\n")
                if run(["cmake", "--build", a.build, "-j", a.jobs], log) != 0:
                    verdict = "NOBUILD"
                elif run(["ctest", "--test-dir", a.build, "-j", a.jobs, "--timeout", "120"], log) != 0:
                    verdict = "CAUGHT"
                else:
                    verdict = "SURVIVED"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
            for s, h in prev.items():
                signal.signal(s, h)
        counts[verdict] += 1
        shown = lambda code: code.replace("\n", "\\n") if code else "(nothing)"
        row = f"{verdict:8} {rel} (list line {n}) | {shown(old)} -> {shown(new)} | {effect}  ({time.time() - t0:.0f} s)"
        print(row, flush=True)
        if record:
            record.write(row + "\n")
            record.flush()
    summary = f"{len(muts)} breaks: {counts['CAUGHT']} caught, {counts['SURVIVED']} survived, {counts['NOBUILD']} did not build"
    print(summary)
    if record:
        record.write(summary + "\n")


if __name__ == "__main__":
    main()
