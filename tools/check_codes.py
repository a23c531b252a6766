#!/usr/bin/env python3
"""Fails on a literal number where a named code belongs.

The table's actions, its info ids and the play screen's UI refresh codes
are named in src/table/table_codes.h, the store network's message types in
src/online/lobby_message_types.h. Under src/ and app/ this finds:

1. A call of onAction, TableAction, getInfo, GetInfo, RefreshUI,
   QueueUIRefresh or an option target's Action whose code argument holds
   an integer literal (TableAction's code is its second argument).
2. A range-for over a brace list of integer literals whose body calls one
   of those functions.
3. In the store network's sources (src/online/steam_network*): a message
   type written (writeInt32) or compared (type == N, case N in the message
   handlers) as an integer literal.

Usage: check_codes.py [folder...] (default src app).
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_sources import line_of, sources, strip  # noqa: E402

CALLS = re.compile(r"(?<![\w.])(?:(?:->|\.)?(onAction|getInfo|GetInfo)|(RefreshUI|QueueUIRefresh|TableAction)|"
                   r"\.(Action))\s*\(")
LITERAL = re.compile(r"(?<![\w.])\d+(?![\w.])")
RANGE_FOR = re.compile(r"for\s*\([^:;()]*:\s*\{([^{}]*)\}\s*\)")
CODE_USER = re.compile(r"(?:onAction|getInfo|GetInfo|RefreshUI|QueueUIRefresh|TableAction|\.Action)\s*\(")
NETWORK_SOURCE = re.compile(r"src/online/steam_network[^/]*$")
NETWORK_LITERALS = [
    (re.compile(r"\bwriteInt32\(\s*\d+\s*\)"), "message type written as a number"),
    (re.compile(r"\btype\s*==\s*\d+"), "message type compared with a number"),
]
MESSAGE_HANDLER = re.compile(r"\bHandle\w*Message\s*\([^;{]*\)\s*\{")


def arguments(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    args, depth, start = [], 0, open_paren + 1
    for i in range(open_paren, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                return args
        elif c == "," and depth == 1:
            args.append(text[start:i])
            start = i + 1
    return args


def block_end(text, open_brace):
    depth = 0
    for i in range(open_brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def literal_calls(path, text, found):
    for m in CALLS.finditer(text):
        name = m.group(1) or m.group(2) or m.group(3)
        args = arguments(text, m.end() - 1)
        index = 1 if name == "TableAction" else 0
        if len(args) <= index:
            continue
        code = args[index]
        if "?" in code:
            code = code.split("?", 1)[1]  # a condition's numbers are not codes
        if name in ("RefreshUI", "QueueUIRefresh", "getInfo", "GetInfo") and len(args) != 1:
            continue
        if LITERAL.search(code):
            found.append("%s:%d: %s with a literal code: %s" % (path, line_of(text, m.start()), name,
                                                                " ".join(code.split())))


def literal_loops(path, text, found):
    for m in RANGE_FOR.finditer(text):
        if not LITERAL.search(m.group(1)):
            continue
        rest = text[m.end():]
        body = rest[:block_end(rest, rest.index("{")) + 1] if rest.lstrip().startswith("{") else rest[:rest.find(";")]
        if CODE_USER.search(body):
            found.append("%s:%d: loop over literal codes: {%s}" % (path, line_of(text, m.start()),
                                                                   " ".join(m.group(1).split())))


def network_literals(path, text, found):
    for pattern, what in NETWORK_LITERALS:
        for m in pattern.finditer(text):
            found.append("%s:%d: %s: %s" % (path, line_of(text, m.start()), what, m.group(0)))
    for m in MESSAGE_HANDLER.finditer(text):
        end = block_end(text, m.end() - 1)
        for case in re.finditer(r"\bcase\s+\d+\s*:", text[m.end():end]):
            found.append("%s:%d: message type case as a number: %s" %
                         (path, line_of(text, m.end() + case.start()), case.group(0)))


def main():
    found = []
    for path, raw in sources(sys.argv[1:]):
        text = strip(raw)
        literal_calls(path, text, found)
        literal_loops(path, text, found)
        if NETWORK_SOURCE.search(path.replace(os.sep, "/")):
            network_literals(path, text, found)
    for line in found:
        print(line)
    if found:
        print("check_codes: %d finding(s)" % len(found), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
