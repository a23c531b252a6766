#!/usr/bin/env python3
"""Fails when the table, the play screen or the app keeps state in a mutable static.

A table's or a screen's state belongs to the object that owns it. What is
process-wide by design (and the hooks and factories set once at start-up)
may stay, with a comment on it, right above it or right above its group of
declarations that says "process-wide".
Found: static variables (function-local or class members) that are neither
const nor constexpr, and variables defined at namespace scope in a source
file that are not const. Usage: check_statics.py [folder...] (default
src/table src/play src/minigame app).
"""
import os
import re
import sys

MARK = "process-wide"
TYPE = r"[A-Za-z_][\w:<>,\s\*&]*?"
STATIC = re.compile(r"^\s*(?:inline\s+)?(?:thread_local\s+)?static\s+(?:thread_local\s+)?(?P<rest>.*)$")
THREAD_LOCAL = re.compile(r"^\s*thread_local\s")
IMMUTABLE = re.compile(r"^(?:inline\s+)?(?:constexpr|const|constinit\s+const)\b|^\w[\w:<>,\s\*&]*\bconst\s+\w+\s*(?:[=({\[;])")
NAMESPACE_VAR = re.compile(r"^(?!(?:const|constexpr|constinit|static|using|namespace|typedef|template|return|class|"
                           r"struct|enum|union|extern|friend|case|default|public|private|protected|inline|else)\b)"
                           + TYPE + r"\s+[\w:]+(?:\[[^\]]*\])*\s*(?:=|\{|;)")


def is_function(rest):
    """A declaration whose parentheses hold parameters, or none: a function."""
    m = re.match(r"[^=({]*\((?P<args>[^()]*)", rest)
    if not m:
        return False
    first = m.group("args").split(",")[0].strip()
    if first in ("", "void") and re.match(r"[^=({]*\(\s*(?:void\s*)?\)", rest):
        return True
    if first.count("<") > first.count(">"):
        return True  # a template type cut short by its own parentheses
    # A parameter is a type followed by a name ("int32_t n", "const T& x").
    return re.match(r"^(?:const\s+)?[A-Za-z_][\w:]*(?:<[^>]*>)?[\s\*&]+[\*&]*[A-Za-z_]\w*(?:\s*=.*)?$", first) is not None


def marked(lines, i):
    if MARK in lines[i].lower():
        return True
    j = i - 1
    # Up through the comment above, and through the declarations of a group.
    while j >= 0 and (lines[j].strip().startswith("//") or lines[j].split("//")[0].rstrip().endswith(";")):
        if lines[j].strip().startswith("//") and MARK in lines[j].lower():
            return True
        j -= 1
    return False


def check(path):
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    depth = 0  # brace depth outside namespaces, to tell namespace scope
    scopes = []
    for i, line in enumerate(lines):
        code = line.split("//")[0]
        m = STATIC.match(code)
        if m and not code.strip().startswith("static_assert"):
            rest = m.group("rest")
            if not IMMUTABLE.match(rest) and not is_function(rest) and not marked(lines, i):
                found.append((i + 1, line.strip()))
        elif THREAD_LOCAL.match(code) and not marked(lines, i):
            found.append((i + 1, line.strip()))
        elif (path.endswith(".cpp") and depth == 0 and NAMESPACE_VAR.match(code) and "(" not in code.split("=")[0]
              and "operator" not in code and not marked(lines, i)):
            found.append((i + 1, line.strip()))
        for pos, ch in enumerate(code):
            if ch == "{":
                scopes.append(bool(re.search(r"\bnamespace\b[^{}]*$", code[:pos])))
                depth += 0 if scopes[-1] else 1
            elif ch == "}" and scopes:
                depth -= 0 if scopes.pop() else 1
    return found


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = sys.argv[1:] or ["src/table", "src/play", "src/minigame", "app"]
    failures = 0
    for folder in folders:
        for base, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                for number, text in check(path):
                    print(f"{os.path.relpath(path, root)}:{number}: mutable static: {text}")
                    failures += 1
    if failures:
        print(f"check_statics: {failures} mutable statics without a \"{MARK}\" comment")
        return 1
    print("check_statics: no mutable statics in " + ", ".join(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
