#!/usr/bin/env python3
"""Prints the classes of src/ with the most declared members.

Every header under src/ is read; each class, struct or union defined there
is counted by the declarations of its own body: fields (each declarator of
a line such as "int a, b;"), member functions (declared or defined inline,
one-line forwards too), static data and nested types (a nested class,
struct, union or enum, a "using" or "typedef" alias). Access labels, friend
declarations, static_assert and "using Base::name" are not members. Nested
classes are counted for their enclosing class as one nested type and are
listed on their own under "Outer::Inner". A member function defined in place
whose whole body hands the call (or the read) to a member's member, such as
"int score() const { return hud_.score(); }", is a one-line forward: it is
counted, and listed apart ("own" is the count without the forwards).

Usage: tools/class_members.py [root] [--top N]
"""

import argparse
import os
import re
import sys

HEADER_SUFFIXES = (".h", ".hpp", ".hh")
CLASS_KEYS = ("class", "struct", "union")
OPEN = {"(": ")", "[": "]", "{": "}"}
CLOSE = {")", "]", "}"}


def strip_source(text):
    """Blanks comments, string and character literals and preprocessor lines,
    keeping every offset and newline so that line numbers stay right."""
    out = list(text)
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    continue
                j += 1
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
            continue
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
            continue
        raw = re.match(r'(?:u8|[uUL])?R"([^(\s]*)\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i + raw.end())
            j = n if end < 0 else end + len(raw.group(1)) + 2
            for k in range(i + 1, j - 1):
                if out[k] != "\n":
                    out[k] = " "
            i = j
            continue
        if c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
            continue
        i += 1
    return "".join(out)


def match_close(text, start):
    """The offset of the bracket closing the one at start (or len(text))."""
    stack = [OPEN[text[start]]]
    i = start + 1
    while i < len(text) and stack:
        c = text[i]
        if c in OPEN:
            stack.append(OPEN[c])
        elif c in CLOSE:
            stack.pop()
        i += 1
    return i - 1


def find_class_definitions(text):
    """(qualified name placeholder, head offset, body open, body close) of
    every class, struct or union defined in the stripped text."""
    found = []
    for m in re.finditer(r"\b(class|struct|union)\b", text):
        before = text[:m.start()].rstrip()
        prev = re.search(r"(\w+|\S)$", before)
        prev_token = prev.group(1) if prev else ""
        if prev_token in ("enum", "friend") or prev_token in ("<", ","):
            continue
        i = m.end()
        n = len(text)
        # Attributes, then the name (possibly qualified or a specialisation).
        name = None
        while i < n:
            while i < n and text[i].isspace():
                i += 1
            if text.startswith("[[", i):
                i = match_close(text, i) + 1
                continue
            word = re.match(r"alignas\s*\(|__attribute__\s*\(", text[i:])
            if word:
                i = match_close(text, i + word.end() - 1) + 1
                continue
            ident = re.match(r"[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*", text[i:])
            if ident and name is None:
                name = re.sub(r"\s+", "", ident.group(0))
                i += ident.end()
                continue
            if ident and ident.group(0) == "final" and name is not None:
                i += ident.end()
                continue
            break
        if name is None or name == "final":
            continue
        if i < n and text[i] == "<":
            # A specialisation's arguments.
            depth = 0
            while i < n:
                if text[i] == "<":
                    depth += 1
                elif text[i] == ">":
                    depth -= 1
                    if depth == 0:
                        i += 1
                        break
                i += 1
            while i < n and text[i].isspace():
                i += 1
            if re.match(r"final\b", text[i:]):
                i += 5
        while i < n and text[i].isspace():
            i += 1
        if i < n and text[i] == ":" and not text.startswith("::", i):
            # The base clause runs to the body; a ";" first means no body.
            j = i
            while j < n and text[j] not in "{;()":
                j += 1
            if j >= n or text[j] != "{":
                continue
            i = j
        if i >= n or text[i] != "{":
            continue
        found.append((name, m.start(), i, match_close(text, i)))
    return found


def split_statements(body):
    """The body's declarations at its own depth: each ends at a ";" or, for
    a function defined in place, at its closing brace."""
    statements = []
    start = 0
    i = 0
    n = len(body)
    while i < n:
        c = body[i]
        if c in "([":
            i = match_close(body, i) + 1
            continue
        if c == "{":
            close = match_close(body, i)
            j = close + 1
            while j < n and body[j].isspace():
                j += 1
            head = body[start:i]
            is_type = re.match(r"\s*(?:(?:public|private|protected)\s*:\s*)*(?:template\s*<.*>\s*)?"
                               r"(?:typedef\s+)?(?:class|struct|union|enum)\b", head, re.S)
            # A function body (not a type, not an initialiser "= {" or "x{}").
            is_function = (not is_type and re.search(r"\)\s*(?:const|noexcept|override|final|volatile|&|&&|"
                                                     r"->\s*[\w:<>,\s*&]+|\s|"
                                                     r"noexcept\s*\([^)]*\)|"
                                                     r":[^{}]*)*$", head, re.S) is not None
                           and not re.search(r"=\s*$", head))
            if is_function and (j >= n or body[j] != ";"):
                statements.append(body[start:close + 1])
                start = close + 1
                i = close + 1
                continue
            i = close + 1
            continue
        if c == ";":
            statements.append(body[start:i + 1])
            start = i + 1
        elif c == ":" and not body.startswith("::", i) and (i == 0 or body[i - 1] != ":"):
            label = re.search(r"(?:^|[;}\s])(public|private|protected)\s*$", body[start:i])
            if label and not body[start:i].strip().replace(label.group(1), "").strip():
                start = i + 1
        i += 1
    return [s.strip() for s in statements if s.strip() and s.strip() != ";"]


def top_level_commas(text):
    """Commas outside brackets and template arguments."""
    count = 0
    depth = 0
    angle = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
        elif c == "<" and depth == 0 and i > 0 and re.match(r"[\w\s]", text[i - 1]) and \
                re.search(r"[\w>]\s*$", text[:i]):
            angle += 1
        elif c == ">" and depth == 0 and angle > 0:
            angle -= 1
        elif c == "," and depth == 0 and angle == 0:
            count += 1
        i += 1
    return count


def first_top_level(text, chars):
    depth = 0
    angle = 0
    for i, c in enumerate(text):
        if c in chars and depth == 0 and angle == 0:
            return i
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
        elif c == "<" and depth == 0 and re.search(r"\w\s*$", text[:i]) and not re.search(r"operator\s*$", text[:i]):
            angle += 1
        elif c == ">" and depth == 0 and angle > 0:
            angle -= 1
    return -1


FORWARD_BODY = re.compile(r"^\s*(?:return\s+)?\*?\s*[A-Za-z_]\w*(?:\(\s*\))?\s*(?:\.|->)\s*[A-Za-z_]\w*"
                          r"(?:\s*(?:\.|->)\s*[A-Za-z_]\w*)*\s*(?:\((?:[^;{}])*\))?\s*;\s*$", re.S)


def is_forward(statement):
    """A member function defined in place whose body only hands on to a part."""
    if not statement.endswith("}"):
        return False
    open_at = statement.find("{")
    while open_at >= 0 and match_close(statement, open_at) != len(statement) - 1:
        open_at = statement.find("{", open_at + 1)
    if open_at < 0 or not re.search(r"\)[^()]*$", statement[:open_at]):
        return False
    return FORWARD_BODY.match(statement[open_at + 1:-1]) is not None


def out_of_line_forwards(root):
    """{class name: names of its member functions that a source file defines
    as one-line forwards} over every .cpp of src/."""
    found = {}
    definition = re.compile(r"\b([A-Za-z_]\w*)::(~?[A-Za-z_]\w*)\s*\(")
    for folder, _dirs, files in os.walk(os.path.join(root, "src")):
        for file in files:
            if not file.endswith(".cpp"):
                continue
            with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as handle:
                text = strip_source(handle.read())
            for m in definition.finditer(text):
                close = match_close(text, m.end() - 1)
                rest = re.match(r"[^;{}()]*\{", text[close + 1:])
                if not rest:
                    continue
                body_open = close + 1 + rest.end() - 1
                body_close = match_close(text, body_open)
                constructor = m.group(2).lstrip("~") == m.group(1)
                if not constructor and FORWARD_BODY.match(text[body_open + 1:body_close]):
                    found.setdefault(m.group(1), set()).add(m.group(2))
    return found


def declared_function_name(statement):
    s = re.sub(r"^(?:\s*(?:public|private|protected)\s*:)+", "", statement).strip()
    if s.endswith("}") or not s.endswith(";"):
        return None
    paren = first_top_level(s, "(")
    if paren < 0:
        return None
    name = re.search(r"(~?[A-Za-z_]\w*)\s*$", s[:paren])
    return name.group(1) if name else None


def count_statement(statement):
    """How many members one declaration of a class body declares."""
    s = re.sub(r"^(?:\s*(?:public|private|protected)\s*:)+", "", statement).strip()
    s = re.sub(r"^(?:\[\[.*?\]\]\s*)+", "", s, flags=re.S)
    if not s or s == ";":
        return 0
    if re.match(r"(friend|static_assert)\b", s):
        return 0
    if re.match(r"using\b", s):
        # "using name = type;" is a nested type; "using Base::name;" is not.
        return 1 if re.match(r"using\s+\w+\s*=", s) else 0
    if re.match(r"template\b", s):
        return 1
    if re.match(r"(typedef\s+)?(class|struct|union|enum)\b", s) and "{" in s:
        return 1
    if re.match(r"(typedef)\b", s):
        return 1
    paren = first_top_level(s, "(")
    assign = first_top_level(s, "={")
    if paren >= 0 and (assign < 0 or paren < assign):
        # A function (or a constructor), unless a field initialised by parens,
        # which class bodies do not allow.
        return 1
    return 1 + top_level_commas(s[:assign] if assign >= 0 else s.rstrip(";"))


def scan(root):
    classes = []
    elsewhere = out_of_line_forwards(root)
    src = os.path.join(root, "src")
    for folder, _dirs, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith(HEADER_SUFFIXES):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as handle:
                text = strip_source(handle.read())
            defs = find_class_definitions(text)
            for name, head, open_at, close_at in defs:
                parents = [d for d in defs if d[2] < open_at and close_at < d[3]]
                parents.sort(key=lambda d: d[2])
                qualified = "::".join([p[0] for p in parents] + [name])
                body = text[open_at + 1:close_at]
                statements = split_statements(body)
                count = sum(count_statement(s) for s in statements)
                defined = elsewhere.get(name.split("::")[-1], set())
                forwards = sum(1 for s in statements if is_forward(s) or declared_function_name(s) in defined)
                line = text.count("\n", 0, head) + 1
                classes.append((count, qualified, os.path.relpath(path, root), line, forwards))
    return classes


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--top", type=int, default=10)
    args = parser.parse_args(argv)
    classes = scan(os.path.abspath(args.root))
    classes.sort(key=lambda c: (-c[0], c[1]))
    for count, name, path, line, forwards in classes[:args.top]:
        print(f"{count:5d}  {name}  ({path}:{line})  own {count - forwards}, one-line forwards {forwards}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
