#!/usr/bin/env python3
"""Fails on a mutable static that the allow-list does not name.

The state of a game, run, table, screen or renderer belongs to the object
that owns it. A static is allowed only where one value for the whole
program is the design, and then it stands in tools/statics_allowlist.txt
with its file, what it is and why there is one of it in the process.

Found: static variables (function-local or class members) that are neither
const nor constexpr, thread_local variables, and variables defined at
namespace scope in a source file that are not const. Each must match an
entry by file and variable name; an entry that matches nothing fails too,
so the list never names what is gone. A static member is listed once, by
its declaration in a header: its definition in a source file of the same
folder ("T Class::name = ...") is the same variable.

Usage: check_statics.py [folder...] (default src app).
"""
import os
import re
import sys

ALLOW_LIST = os.path.join("tools", "statics_allowlist.txt")
TYPE = r"[A-Za-z_][\w:<>,\s\*&]*?"
STATIC = re.compile(r"^\s*(?:inline\s+)?(?:thread_local\s+)?static\s+(?:thread_local\s+)?(?P<rest>.*)$")
THREAD_LOCAL = re.compile(r"^\s*thread_local\s+(?P<rest>.*)$")
IMMUTABLE = re.compile(r"^(?:inline\s+)?(?:constexpr|const|constinit\s+const)\b|^\w[\w:<>,\s\*&]*\bconst\s+\w+\s*(?:[=({\[;])")
NAMESPACE_VAR = re.compile(r"^(?!(?:const|constexpr|constinit|static|using|namespace|typedef|template|return|class|"
                           r"struct|enum|union|extern|friend|case|default|public|private|protected|inline|else)\b)"
                           + TYPE + r"\s+[\w:]+(?:\[[^\]]*\])*\s*(?:=|\{|;)")
PARAMETER = re.compile(r"^(?:const\s+)?[A-Za-z_][\w:]*(?:<[^>]*>)?[\s\*&]+[\*&]*[A-Za-z_]\w*(?:\[\w*\])*(?:\s*=.*)?$")
NAME = re.compile(r"([A-Za-z_][\w:]*)\s*(?:\[[^\]]*\])*\s*(?:=|\{|;|\()")


def is_function(rest):
    """A declaration whose parentheses hold parameters, or none: a function."""
    if re.match(r"^(?:inline\s+)?void\b", rest):
        return True
    m = re.match(r"(?P<head>[^=({]*)\((?P<args>[^()]*)", rest)
    if not m:
        return False
    if m.group("head").count("<") > m.group("head").count(">"):
        return False  # parentheses inside a template argument: a variable's type
    first = m.group("args").split(",")[0].strip()
    if first in ("", "void") and re.match(r"[^=({]*\(\s*(?:void\s*)?\)", rest):
        return True
    if first.count("<") > first.count(">"):
        return True  # a template type cut short by its own parentheses
    # A parameter is a type followed by a name ("int32_t n", "const T& x").
    return PARAMETER.match(first) is not None


def variable_name(declaration):
    """The declared name: the first identifier, past the type's template
    arguments, before the initialiser or the end."""
    while True:
        stripped = re.sub(r"<[^<>]*>", "", declaration)
        if stripped == declaration:
            break
        declaration = stripped
    m = NAME.search(declaration)
    name = m.group(1) if m else declaration.strip()
    return name.split("::")[-1]


def is_member_definition(code):
    """A namespace-scope definition of a class's static member: its name is
    qualified ("Class::name")."""
    while True:
        stripped = re.sub(r"<[^<>]*>", "", code)
        if stripped == code:
            break
        code = stripped
    m = NAME.search(code)
    return m is not None and "::" in m.group(1)


def find_statics(path):
    """(line number, variable name, text, is a member's definition) of every
    mutable static."""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    depth = 0  # brace depth outside namespaces, to tell namespace scope
    scopes = []
    for i, line in enumerate(lines):
        code = line.split("//")[0]
        m = STATIC.match(code)
        local = THREAD_LOCAL.match(code)
        if m and not code.strip().startswith("static_assert"):
            rest = m.group("rest")
            if not IMMUTABLE.match(rest) and not is_function(rest):
                found.append((i + 1, variable_name(rest), line.strip(), False))
        elif local:
            found.append((i + 1, variable_name(local.group("rest")), line.strip(), False))
        elif (path.endswith(".cpp") and depth == 0 and NAMESPACE_VAR.match(code) and "(" not in code.split("=")[0]
              and "operator" not in code):
            found.append((i + 1, variable_name(code), line.strip(), is_member_definition(code)))
        for pos, ch in enumerate(code):
            if ch == "{":
                scopes.append(bool(re.search(r"\bnamespace\b[^{}]*$", code[:pos])))
                depth += 0 if scopes[-1] else 1
            elif ch == "}" and scopes:
                depth -= 0 if scopes.pop() else 1
    return found


def read_allow_list(root):
    """{(file, variable): line number} and the problems of the file itself."""
    entries = {}
    problems = []
    path = os.path.join(root, ALLOW_LIST)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split("|")]
            if len(fields) != 4 or not all(fields):
                problems.append(f"{ALLOW_LIST}:{number}: want 'variables | file | what it is | why one for the process'")
                continue
            names, file, _, _ = fields
            for name in (n.strip() for n in names.split(",")):
                entries[(file, name)] = number
    return entries, problems


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = sys.argv[1:] or ["src", "app"]
    allowed, problems = read_allow_list(root)
    used = set()
    failures = list(problems)
    for folder in folders:
        for base, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                relative = os.path.relpath(path, root)
                for number, variable, text, member in find_statics(path):
                    key = (relative, variable)
                    declaration = [(file, name) for (file, name) in allowed
                                   if name == variable and file.endswith(".h")
                                   and os.path.dirname(file) == os.path.dirname(relative)]
                    if key in allowed:
                        used.add(key)
                    elif member and declaration:
                        pass  # the definition of a member listed by its declaration
                    else:
                        failures.append(f"{relative}:{number}: mutable static not on the allow-list: {text}")
    if not sys.argv[1:]:
        for (file, variable), number in sorted(allowed.items(), key=lambda item: item[1]):
            if (file, variable) not in used:
                failures.append(f"{ALLOW_LIST}:{number}: no such static: {variable} in {file}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"check_statics: {len(failures)} problems (see {ALLOW_LIST})")
        return 1
    print(f"check_statics: every mutable static in {', '.join(folders)} is on the allow-list ({len(used)} variables)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
