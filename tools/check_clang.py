#!/usr/bin/env python3
"""Checks that every source compiles with clang as well as with g++.

Runs clang++ -fsyntax-only over each compilation of a g++ build directory
(its compile_commands.json) with the same flags, warnings as errors
included; g++'s own -Wno- options clang lacks are dropped. It parses and
checks every unit without generating code, about a third of a build's
time, so CI leaves it out; run it after a change to templates, constant
initialisation or warnings-sensitive code:

    python3 tools/check_clang.py [build dir] [jobs]

Exit code 0 when every unit passes; the failures are printed otherwise.
"""
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

GCC_ONLY = ("-Wno-restrict", "-Wno-stringop-overflow")


def clang_command(entry, clang):
    args = shlex.split(entry["command"])
    out = [clang, "-fsyntax-only", "-Wno-unknown-warning-option"]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT"):
            skip = True
        elif arg in ("-c", "-MD") or arg.startswith(GCC_ONLY) or arg.endswith(("/c++", "/g++", "/ccache")):
            continue
        elif arg != entry["file"]:
            out.append(arg)
    return out + [entry["file"]]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    clang = shutil.which("clang++-14") or shutil.which("clang++")
    if clang is None:
        print("check_clang: no clang++ on PATH")
        return 1
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f) if e["file"].endswith((".cpp", ".cxx"))]

    def run(entry):
        result = subprocess.run(clang_command(entry, clang), cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], result.returncode, result.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for name, code, errors in pool.map(run, entries):
            if code != 0:
                failed += 1
                print(f"=== {name}\n{errors}")
    print(f"check_clang: {len(entries)} units, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
