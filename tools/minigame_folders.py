#!/usr/bin/env python3
"""Prints the include graph between the minigame's folders.

Every .h and .cpp under src/minigame is read; each #include "..." is resolved
as the compiler does for the library: beside the including file first, then
under src/ (the one include folder the areas' libraries give, see
cmake/zqv.cmake). An include that lands in another folder of src/minigame
(its first level: framework/, game folders) is an edge between the two.

Prints the edges with the number of include lines behind each, the two-way
pairs (folders that include each other), and the folders from the lowest
layer up when the graph has no cycle (else one cycle).

The minigame's libraries are read from src/minigame/CMakeLists.txt: each
zqv_library(... DIRS <folders>) in the order they stand, lowest first, then
the library of every other folder. A folder must not include one of a
library above its own.

With --check it prints only what fails and exits 1 when a two-way pair or a
cycle exists, framework/ includes a game folder or a folder includes one of
a higher library.

With --symbols <build dir> it checks the built libraries instead
(tools/minigame_symbols.py): no archive may leave a symbol undefined that
only a higher library defines; it prints each such call up and exits 1.

Usage: minigame_folders.py [--check] [--symbols <build dir>] [--root <checkout>]
"""
import argparse
import os
import re
import sys
from collections import Counter

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
SUFFIXES = (".h", ".cpp")
# The folder that holds the game's engine pieces: it depends on no game folder.
BASE = "framework"


def sources(minigame):
    for folder, _dirs, files in os.walk(minigame):
        for name in sorted(files):
            if name.endswith(SUFFIXES):
                yield os.path.join(folder, name)


def folder_of(path, minigame):
    """The first-level folder of src/minigame holding path, or None outside it
    (or for a file at its top)."""
    rel = os.path.relpath(path, minigame)
    parts = rel.split(os.sep)
    if parts[0] == os.pardir or len(parts) < 2:
        return None
    return parts[0]


def resolve(include, including, src):
    """The file an include names, as the compiler would find it; None when
    neither place has it."""
    for base in (os.path.dirname(including), src):
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(candidate):
            return candidate
    return None


def edges(root):
    """Counter of (from folder, to folder) over include lines, and the list of
    includes of minigame paths that resolve to no file."""
    src = os.path.join(root, "src")
    minigame = os.path.join(src, "minigame")
    counts = Counter()
    missing = []
    for path in sources(minigame):
        source = folder_of(path, minigame)
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for include in INCLUDE.findall(text):
            target_path = resolve(include, path, src)
            if target_path is None:
                if include.startswith("minigame/"):
                    missing.append((os.path.relpath(path, root), include))
                continue
            target = folder_of(target_path, minigame)
            if source and target and target != source:
                counts[(source, target)] += 1
    return counts, missing


def two_way(counts):
    return sorted((a, b) for (a, b) in counts if a < b and (b, a) in counts)


LIBRARY = re.compile(r"zqv_library\(\s*(\w+)([^)]*)\)")
DIRS = re.compile(r"\bDIRS((?:\s+[\w/]+)+?)\s*(?:\b[A-Z_]+\b|$)")


def libraries(root):
    """{folder: (rank, library)} from the minigame's CMakeLists.txt; folders
    no DIRS names are missing (they are in the top library)."""
    path = os.path.join(root, "src", "minigame", "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    found = {}
    for rank, match in enumerate(LIBRARY.finditer(text)):
        dirs = DIRS.search(match.group(2))
        for folder in dirs.group(1).split() if dirs else ():
            found[folder] = (rank, match.group(1))
    return found


def library_of(found, folder):
    """(rank, library) of a folder; the top library's for one no DIRS names."""
    return found.get(folder, (len(found) + 1, "minigame"))


def library_back_edges(counts, found):
    """The edges from a folder of a lower library to one of a higher."""
    return sorted((a, b) for (a, b) in counts if library_of(found, a)[0] < library_of(found, b)[0])


def layers(counts, found=None):
    """The folders in an order where each includes only those before it, and
    None; or None and one cycle as a list of folders. With the libraries
    (found), a lower library's folders come first where the includes allow."""
    def key(folder):
        return (library_of(found, folder)[0] if found is not None else 0, folder)

    folders = sorted({a for a, _ in counts} | {b for _, b in counts}, key=key)
    below = {f: sorted((b for (a, b) in counts if a == f), key=key) for f in folders}
    order, state = [], {}

    def visit(folder, path):
        state[folder] = "open"
        path.append(folder)
        for lower in below[folder]:
            if state.get(lower) == "open":
                return path[path.index(lower):] + [lower]
            if lower not in state:
                cycle = visit(lower, path)
                if cycle:
                    return cycle
        path.pop()
        state[folder] = "done"
        order.append(folder)
        return None

    for folder in folders:
        if folder not in state:
            cycle = visit(folder, [])
            if cycle:
                return None, cycle
    return order, None


def report(counts, missing, root):
    print("edges (%d):" % len(counts))
    for (a, b), n in sorted(counts.items()):
        print("  %-12s -> %-12s %4d" % (a, b, n))
    pairs = two_way(counts)
    print("two-way pairs (%d):" % len(pairs))
    for a, b in sorted(pairs, key=lambda p: (-min(counts[p], counts[(p[1], p[0])]), p)):
        print("  %-12s <-> %-12s %4d / %d" % (a, b, counts[(a, b)], counts[(b, a)]))
    order, cycle = layers(counts, libraries(root))
    if order:
        print("layers, lowest first: " + " < ".join(order))
    else:
        print("cycle: " + " -> ".join(cycle))
    for path, include in missing:
        print("unresolved: %s includes \"%s\"" % (path, include))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail on a two-way pair or a framework back edge")
    parser.add_argument("--symbols", metavar="BUILD", help="check the built libraries' symbols instead")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
    args = parser.parse_args()
    if args.symbols:
        import minigame_symbols  # pylint: disable=import-outside-toplevel

        return minigame_symbols.main([args.symbols, "--root", args.root])
    counts, missing = edges(os.path.abspath(args.root))
    if not args.check:
        report(counts, missing, os.path.abspath(args.root))
        return 0
    failed = False
    for a, b in two_way(counts):
        print("error: %s and %s include each other" % (a, b), file=sys.stderr)
        failed = True
    for (a, b) in sorted(counts):
        if a == BASE:
            print("error: %s includes the game folder %s" % (a, b), file=sys.stderr)
            failed = True
    found = libraries(os.path.abspath(args.root))
    for a, b in library_back_edges(counts, found):
        print("error: %s (zqv_%s) includes %s of a higher library (zqv_%s)" %
              (a, library_of(found, a)[1], b, library_of(found, b)[1]), file=sys.stderr)
        failed = True
    _order, cycle = layers(counts)
    if cycle:
        print("error: the folders include each other in a cycle: " + " -> ".join(cycle), file=sys.stderr)
        failed = True
    if not failed:
        print("minigame_folders: the minigame's folders include one way")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
