#!/usr/bin/env python3
"""Checks that the minigame's libraries call one another downwards only.

Reads the built archives (<build>/src/minigame/libzqv_minigame*.a) in the
order the minigame's CMakeLists.txt names them, lowest first. Each symbol an
archive leaves undefined that no archive at its level or below defines, and
that a higher archive defines strongly (nm's T, D, B, R or V), is a call
from a lower layer into a higher one: it is printed (demangled, with its
object file and, when the object's debug lines tell, its source file) and
the check fails. A summary counts the offenders per pair of libraries and
per pair of folders: a reference counts under the folder of the source
line nm places it at (its first in the object, which may be a header's
inline function), a definition under its own; a library's name stands
for a folder the debug lines do not tell.

tools/minigame_folders.py --symbols <build dir> runs it; alone:
minigame_symbols.py <build dir> [--root <checkout>].
"""
import argparse
import os
import re
import subprocess
import sys
from collections import Counter, defaultdict

LIBRARY = re.compile(r"zqv_library\(\s*(\w+)")
STRONG = set("TDBRV")
# Global definitions of any strength: the archive provides the symbol itself.
DEFINED = set("TDBRVWGSCui")
NM_LINE = re.compile(r"^(?P<archive>[^:]+):(?P<object>[^:]+):\s*(?:[0-9a-fA-F]+\s+)?(?P<kind>\S)\s+(?P<name>\S+)")


def library_order(root):
    """The minigame's library names (zqv_...) in the CMakeLists order."""
    path = os.path.join(root, "src", "minigame", "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    return ["zqv_" + m.group(1) for m in LIBRARY.finditer(text)]


def read_archive(path):
    """(defined {symbol: (kind, object)}, undefined {symbol: [object]}) of one
    archive."""
    out = subprocess.run(["nm", "-A", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = {}, defaultdict(list)
    for line in out.splitlines():
        match = NM_LINE.match(line)
        if not match:
            continue
        kind, name = match.group("kind"), match.group("name")
        if kind == "U":
            undefined[name].append(match.group("object"))
        elif kind in DEFINED and defined.get(name, ("",))[0] not in STRONG:
            defined[name] = (kind, match.group("object"))
    return defined, undefined


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def short_path(path):
    """A source path from its src/ on (the debug lines may hold it relative
    to the build directory)."""
    at = path.find("src" + os.sep + "minigame" + os.sep)
    return path[at:] if at >= 0 else path


def folder_of_source(path):
    """The first folder under src/minigame of a source path, or None."""
    parts = os.path.normpath(path).split(os.sep)
    if "minigame" in parts:
        rest = parts[len(parts) - 1 - parts[::-1].index("minigame") + 1:]
        if len(rest) >= 2:
            return rest[0]
    return None


def symbol_sources(archive, objects):
    """{(object, symbol): source file} of the definitions and undefined
    references that nm's debug lines place, for the named objects of an
    archive."""
    found = {}
    script = 'd=$(mktemp -d) && cd "$d" && ar x "$1" "$2" && nm -l "$2"; rm -rf "$d"'
    for obj in sorted(set(objects)):
        out = subprocess.run(["bash", "-c", script, "_", archive, obj], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) >= 3 and parts[0] == "U":
                found[(obj, parts[1])] = parts[2].rsplit(":", 1)[0]
            elif len(parts) >= 4 and parts[1] in STRONG:
                found[(obj, parts[2])] = parts[3].rsplit(":", 1)[0]
    return found


def find_offenders(archives):
    """The calls up among [(library, path, defined, undefined)], lowest
    first: (lower, higher, symbol, objects, path, owner path, owner object)."""
    offenders = []
    for rank, (name, path, _defined, undefined) in enumerate(archives):
        below = [a[2] for a in archives[:rank + 1]]
        for symbol, objects in undefined.items():
            if any(symbol in d for d in below):
                continue
            owners = [a for a in archives[rank + 1:] if a[2].get(symbol, ("",))[0] in STRONG]
            if owners:
                higher, owner_path, owner_defined = owners[0][0], owners[0][1], owners[0][2]
                offenders.append((name, higher, symbol, objects, path, owner_path, owner_defined[symbol][1]))
    return offenders


def report(offenders):
    """Prints each offender and the counts per library and folder pair."""
    names = demangle(sorted({o[2] for o in offenders}))
    wanted = defaultdict(set)
    for offender in offenders:
        wanted[offender[4]].update(offender[3])
        wanted[offender[5]].add(offender[6])
    sources = {path: symbol_sources(path, objects) for path, objects in wanted.items()}
    by_library, by_folder = Counter(), Counter()
    for lower, higher, symbol, objects, path, owner_path, owner_object in offenders:
        owner = sources[owner_path].get((owner_object, symbol))
        to_folder = folder_of_source(owner) if owner else None
        places = []
        for obj in sorted(set(objects)):
            source = sources[path].get((obj, symbol))
            places.append("%s (%s)" % (obj, short_path(source)) if source else obj)
            from_folder = folder_of_source(source) if source else None
            by_folder[(from_folder or lower, to_folder or higher)] += 1
        by_library[(lower, higher)] += 1
        print("error: %s calls up into %s: %s  [%s]" % (lower, higher, names[symbol], ", ".join(places)))
    for (lower, higher), count in sorted(by_library.items()):
        print("  %-24s -> %-24s %4d symbols" % (lower, higher, count))
    for (source, target), count in sorted(by_folder.items()):
        print("  %-24s -> %-24s %4d references" % (source, target, count))


def check(build, root):
    """Prints the offenders and the summary; returns their number, or -1
    when an archive is missing."""
    folder = os.path.join(build, "src", "minigame")
    archives = []
    for name in library_order(root):
        path = os.path.join(folder, "lib%s.a" % name)
        if not os.path.isfile(path):
            print("error: %s is not built (%s)" % (name, path), file=sys.stderr)
            return -1
        archives.append((name, path) + read_archive(path))
    offenders = find_offenders(archives)
    report(offenders)
    return len(offenders)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", help="the build directory")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
    args = parser.parse_args(argv)
    count = check(os.path.abspath(args.build), os.path.abspath(args.root))
    if count < 0:
        return 1
    if count == 0:
        print("minigame_symbols: the minigame's libraries call one another downwards only")
    return 0 if count == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
