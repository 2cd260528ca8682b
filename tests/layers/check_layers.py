#!/usr/bin/env python3
"""Holds every #include of the tree's own code to the table of layers in CONTRIBUTING.md.

Each folder's row names the folders whose headers it may include; a header is owned by the
folder it lives in. Tests, benchmarks and fuzz targets are not held to the table: a test may
reach any layer it tests. A folder with code and no row fails too, so that a new folder states
its place before it is used.

Usage: check_layers.py SOURCE_ROOT
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
SKIP_DIRS = {".git", "node_modules"}
CODE = (".cpp", ".hpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def read_table():
    """The rows of the table under '## Layers': {folder: set of folders it may include}."""
    text = open(os.path.join(root, "CONTRIBUTING.md"), encoding="utf-8").read()
    section = re.search(r"^## Layers\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        sys.exit("CONTRIBUTING.md has no '## Layers' section")
    table = {}
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0].startswith("`"):
            continue
        folders = re.findall(r"`([^`]+?)/?`", cells[0])
        allowed = set(re.findall(r"`([^`]+?)/?`", cells[1]))
        for f in folders:
            table[f] = allowed
    if not table:
        sys.exit("the '## Layers' section of CONTRIBUTING.md holds no rows")
    return table


def is_build_tree(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def code_files():
    for d, dirs, files in os.walk(root):
        dirs[:] = [x for x in dirs if x not in SKIP_DIRS and not is_build_tree(os.path.join(d, x))]
        for f in files:
            if f.endswith(CODE):
                yield os.path.relpath(os.path.join(d, f), root)


def checked(path):
    parts = path.split(os.sep)
    return not ({"tests", "fuzz"} & set(parts)) and parts[0] not in ("bench", "tests")


def main():
    table = read_table()
    files = list(code_files())
    folder_of = lambda p: p.split(os.sep)[0]
    # Who owns a header, by the name it is included with: the path below an include/ folder, or
    # below the folder of the sources beside it.
    owners = {}
    for p in files:
        parts = p.split(os.sep)
        names = {"/".join(parts[i + 1 :]) for i, part in enumerate(parts[:-1]) if part == "include"}
        names.add(parts[-1])
        for n in names:
            owners.setdefault(n, set()).add(folder_of(p))
    problems = []
    for p in files:
        if not checked(p):
            continue
        own = folder_of(p)
        if own not in table:
            problems.append(f"{p}: the folder {own}/ has no row in the table of layers")
            continue
        with open(os.path.join(root, p), encoding="utf-8", errors="replace") as src:
            for number, line in enumerate(src, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                if os.path.exists(os.path.join(root, os.path.dirname(p), name)):
                    continue
                found = owners.get(name, set())
                if not found or own in found:
                    continue  # a library's header, or one of the folder's own
                if not found & table[own]:
                    problems.append(
                        f"{p}:{number}: {own}/ includes {name} of {', '.join(sorted(found))}/,"
                        f" which its row does not allow")
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} include(s) break the layers of CONTRIBUTING.md")
        return 1
    print(f"every include of {sum(1 for p in files if checked(p))} files keeps to the layers")
    return 0


sys.exit(main())
