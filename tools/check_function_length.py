#!/usr/bin/env python3
"""Fails on a function longer than the limit that the allow-list does not name.

A long function is split into named steps. What must stay long (a reader
that follows a file format field by field, the physics fast path's twins
of the reference code) stands in tools/function_length_allowlist.txt with
its file, its name and the reason.

A function's length is counted from the line its name is on to the line of
its closing brace. Only definitions at namespace or class level count; a
lambda or a local class counts as part of the function it is in.

Usage: check_function_length.py [--list N] [folder...] (default src app).
  --list N  prints every function of N lines or more, longest first, and
            does not check.
"""
import os
import re
import sys

ALLOW_LIST = os.path.join("tools", "function_length_allowlist.txt")
LIMIT = 80
SOURCES = (".cpp", ".h", ".hpp", ".inl")
CONTROL = re.compile(r"\b(?:if|for|while|switch|catch|do|else|return)\s*(?:\(|$)")
NAME = re.compile(r"((?:[A-Za-z_~][\w]*\s*(?:<[^<>()]*>)?\s*::\s*)*(?:operator\s*(?:\(\)|[^\s(]+)|~?[A-Za-z_]\w*))\s*\(")


def strip_code(text):
    """The text with comments, string and character literals blanked out;
    newlines stay so line numbers hold."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find("(", i + 2)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(c)  # a digit separator (1'000)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            # A preprocessor line (and its continuations) is not code here.
            j = i
            while True:
                e = text.find("\n", j)
                if e < 0:
                    e = n
                    break
                if text[e - 1] != "\\":
                    break
                j = e + 1
            out.append("\n" * text.count("\n", i, e))
            i = e
        else:
            out.append(c)
            i += 1
    return "".join(out)


def classify(head):
    """What a brace opened after `head` (the text since the last ; { or })
    starts: 'ns', 'class', 'func' or 'other'."""
    h = " ".join(head.split())
    if re.search(r"\bnamespace\b", h) or re.match(r'^extern\s*""$', h):
        return "ns", None
    if re.search(r"\benum\b", h):
        return "other", None
    if re.search(r"\b(?:class|struct|union)\b", h) and "(" not in h.split(":")[0]:
        return "class", None
    if "(" not in h or h.endswith("=") or CONTROL.search(h):
        return "other", None
    # The parameter list is the first top-level parenthesis group; what
    # follows it may be qualifiers, a trailing return type or an
    # initialiser list.
    m = NAME.search(h)
    if not m or m.group(1) in ("decltype", "alignas", "sizeof", "static_assert"):
        return "other", None
    return "func", re.sub(r"\s+", "", m.group(1))


def functions(path):
    """(name, first line, last line) of each function defined in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_code(f.read())
    found = []
    stack = []  # (kind, name, first line)
    head_start = 0
    line = 1
    head_line = None
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
            continue
        in_body = any(k in ("func", "other") for k, _, _ in stack)
        if c == "{":
            if in_body:
                stack.append(("other", None, line))
            else:
                kind, name = classify(text[head_start:i])
                stack.append((kind, name, head_line or line))
            head_start, head_line = i + 1, None
        elif c == "}":
            if stack:
                kind, name, first = stack.pop()
                if kind == "func":
                    found.append((name, first, line))
            head_start, head_line = i + 1, None
        elif c == ";":
            head_start, head_line = i + 1, None
        elif not c.isspace() and head_line is None and not in_body:
            head_line = line  # the head's first character
        # Access labels ("public:") end a head too.
        if c == ":" and not in_body and re.search(r"\b(?:public|private|protected)\s*:$", text[head_start:i + 1]):
            head_start, head_line = i + 1, None
    return found


def scan(folders):
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith(SOURCES):
                    path = os.path.join(root, name)
                    for fn, first, last in functions(path):
                        yield path, fn, first, last - first + 1


def read_allow_list():
    entries = {}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ALLOW_LIST), encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 3 or not all(parts):
                sys.exit(f"{ALLOW_LIST}:{number}: expected 'file | function | reason'")
            entries[(parts[0], parts[1])] = number
    return entries


def main(argv):
    listing = None
    if len(argv) >= 2 and argv[0] == "--list":
        listing = int(argv[1])
        argv = argv[2:]
    folders = argv
    if not folders:
        # Run from anywhere: the tree's own folders, named as the allow-list names them.
        os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
        folders = ["src", "app"]
    found = sorted(scan(folders), key=lambda e: -e[3])
    if listing is not None:
        for path, fn, first, length in found:
            if length >= listing:
                print(f"{length:5d} {path}:{first} {fn}")
        return 0
    allowed = read_allow_list()
    used = set()
    failed = False
    for path, fn, first, length in found:
        if length <= LIMIT:
            continue
        key = (path, fn)
        if key in allowed:
            used.add(key)
            continue
        print(f"{path}:{first}: {fn} is {length} lines (limit {LIMIT}): split it into named steps")
        failed = True
    for key, number in sorted(allowed.items(), key=lambda e: e[1]):
        if key not in used:
            print(f"{ALLOW_LIST}:{number}: {key[1]} in {key[0]} is not over the limit (or gone): take it off")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
