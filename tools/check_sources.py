#!/usr/bin/env python3
"""Fails on code outside namespace zqv and on stray vector helpers.

1. Every declaration at file level of a source under src/ and app/ stands
   inside `namespace zqv` (or a namespace nested in it). Allowed outside:
   preprocessor lines, comments, `main`, and forward declarations of the
   Box2D (b2...), GLFW, FreeType (FT_...) and X (_X..., X...) types, of
   the GLFW calls and `environ` the window and desktop code declare, and of
   the XML readers' classes in their own namespaces.
2. No free function named Dot, Cross or Length (in any case) is defined
   outside src/math/: vector arithmetic lives in math/vector_ops.h.
3. The minigame (src/minigame/) neither includes a GL header nor calls a
   gl... function: it draws through gfx (the render device, its targets,
   textures and GL calls).

Usage: check_sources.py [folder...] (default src app).
"""
import os
import re
import sys

SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
FOREIGN = r"(?:b2\w+|GLFW\w+|FT_\w+|_?X\w+|Display|Window|Atom|Colormap|Cursor|Pixmap|Visual|GLXContext)"
FORWARD = re.compile(r"^(?:(?:struct|class)\s+" + FOREIGN + r"|typedef\s+(?:struct\s+)?" + FOREIGN +
                     r"\s*\**\s*" + FOREIGN + r"|typedef\s+unsigned\s+long\s+" + FOREIGN + r")$")
# Declarations of the C library and GLFW calls the window code makes itself.
C_DECLARATION = re.compile(r"^(?:extern\s+)?[\w\s\*]+\bglfw\w+\s*\([^()]*\)$|^extern\s+char\s*\*\*\s*environ$")
# The XML readers' classes, named ahead in their own namespaces.
LIBRARY_NAMESPACE = re.compile(r"^namespace\s+(?:tinyxml2|rapidxml)$")
LIBRARY_FORWARD = re.compile(r"^(?:template\s*<[^<>]*>\s*)?(?:class|struct)\s+\w+$")
MAIN = re.compile(r"^int\s+main\s*\(")
ZQV = re.compile(r"^namespace\s+zqv(?:::\w+)*$")
# The name before a definition's first parenthesis, unqualified (a member
# defined out of its class has `::` before it).
DECLARATOR = re.compile(r"^[^(]*?(?<![\w:])(\w+)\s*\(")
VECTOR_HELPER = re.compile(r"^(?:dot|cross|length)$", re.IGNORECASE)
# The folders that reach OpenGL only through gfx.
GL_FREE = (os.path.join("src", "minigame"),)
GL_INCLUDE = re.compile(r"^[ \t]*#[ \t]*include[ \t]*[<\"](?:GL|GLES\d*)/", re.MULTILINE)
# A call of an OpenGL function (not a member such as device->GL()).
GL_CALL = re.compile(r"(?<![\w.>])(?:::)?(gl[A-Z]\w*)\s*\(")


def digit_separator(text, i):
    """The quote at i splits the digits of a number (1'000), not a literal."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_'"):
        j -= 1
    return j < i and text[j].isdigit()


def strip(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked (newlines kept, so offsets keep their line numbers)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and not (text[i] == "\n" and text[i - 1] != "\\"):
                out.append("\n" if text[i] == "\n" else " ")
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20]) if c == "R" and (i == 0 or not text[i - 1].isalnum()) else None
        if raw:
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        if c in "\"'" and not (c == "'" and digit_separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j, n - 1) + 1 - i))
            i = j + 1
            continue
        if not c.isspace():
            line_start = False
        elif c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def statements(text, start, end):
    """(head, head offset, block start, block end) of each statement between
    start and end; block start is -1 for one ended by ';'."""
    i = start
    head_start = start
    while i < end:
        c = text[i]
        if c == ";":
            yield text[head_start:i], head_start, -1, i
            i += 1
            head_start = i
        elif c == "{":
            depth = 0
            j = i
            while j < end:
                if text[j] == "{":
                    depth += 1
                elif text[j] == "}":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            yield text[head_start:i], head_start, i, j
            i = j + 1
            # A definition followed by ';' (a class, an initialiser) ends there.
            k = i
            while k < end and text[k].isspace():
                k += 1
            if k < end and text[k] == ";":
                i = k + 1
            elif re.match(r"\s*(?:class|struct|union|enum)\b", text[head_start:i]) or "=" in text[head_start:i]:
                # `struct X {...} x;` or `T x = {...};`: the rest belongs to it.
                semi = text.find(";", i, end)
                if semi >= 0 and "{" not in text[i:semi]:
                    i = semi + 1
            head_start = i
        else:
            i += 1


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def outside_zqv(path, text, start, end, found):
    for head, at, block, block_end in statements(text, start, end):
        h = " ".join(head.split())
        if not h and block < 0:
            continue
        first = at + len(head) - len(head.lstrip())
        if ZQV.match(h) and block >= 0:
            continue
        if h == "extern" and block >= 0:
            outside_zqv(path, text, block + 1, block_end, found)
            continue
        if MAIN.match(h) and block >= 0:
            continue
        if block < 0 and (FORWARD.match(h) or C_DECLARATION.match(h)):
            continue
        if LIBRARY_NAMESPACE.match(h) and block >= 0 and all(
                b < 0 and LIBRARY_FORWARD.match(" ".join(s.split()))
                for s, _, b, _ in statements(text, block + 1, block_end) if s.strip() or b >= 0):
            continue
        found.append("%s:%d: outside namespace zqv: %s" % (path, line_of(text, first), h[:80]))


def vector_helpers(path, text, start, end, found):
    for head, at, block, block_end in statements(text, start, end):
        h = " ".join(head.split())
        if block < 0:
            continue
        if re.match(r"^(?:inline\s+)?namespace\b", h) or h == "extern":
            vector_helpers(path, text, block + 1, block_end, found)
            continue
        if re.match(r"^(?:template\s*<.*>\s*)?(?:class|struct|union|enum)\b", h):
            continue
        h = re.sub(r"\[\[.*?\]\]|^template\s*<[^<>]*(?:<[^<>]*>[^<>]*)*>", " ", h)
        m = DECLARATOR.match(h)
        if m and VECTOR_HELPER.match(m.group(1)) and "=" not in h[:m.start(1)]:
            first = at + len(head) - len(head.lstrip())
            found.append("%s:%d: free %s defined outside src/math/: use math/vector_ops.h" %
                         (path, line_of(text, first), m.group(1)))


def direct_gl(path, raw, text, found):
    for m in GL_INCLUDE.finditer(raw):
        found.append("%s:%d: includes a GL header: draw through gfx" % (path, line_of(raw, m.start())))
    for m in GL_CALL.finditer(text):
        found.append("%s:%d: calls %s: go through gfx (the device's GL calls, its targets and textures)" %
                     (path, line_of(text, m.start(1)), m.group(1)))


def sources(folders):
    """Each source file under the folders (default src and app, from the
    checkout's root), in a stable order, with its text."""
    if not folders:
        os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
        folders = ["src", "app"]
    for folder in folders:
        for base, _, names in sorted(os.walk(folder)):
            for name in sorted(names):
                if not name.endswith(SUFFIXES):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield path, f.read()


def main():
    found = []
    for path, raw in sources(sys.argv[1:]):
        text = strip(raw)
        outside_zqv(path, text, 0, len(text), found)
        if not os.path.normpath(path).startswith(os.path.join("src", "math") + os.sep):
            vector_helpers(path, text, 0, len(text), found)
        if os.path.normpath(path).startswith(tuple(f + os.sep for f in GL_FREE)):
            direct_gl(path, raw, text, found)
    for line in found:
        print(line)
    if found:
        print("check_sources: %d finding(s)" % len(found), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
