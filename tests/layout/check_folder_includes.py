#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The folders of src/ are layers: a folder may include the headers of the
folders below it, never of one that includes its own (directly or through
others). Reads every '#include "folder/..."' line of src/ and fails on a
cycle of folders, naming the files that close it.

Usage: check_folder_includes.py SRC_DIR
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)


def folder_edges(src):
    """{from_folder: {to_folder: [file, ...]}} for includes across folders."""
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    edges = {folder: {} for folder in folders}
    for folder in folders:
        for root, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for target in INCLUDE.findall(text):
                    if target != folder and target in edges:
                        edges[folder].setdefault(target, []).append(os.path.relpath(path, src))
    return edges


def find_cycle(edges):
    """One cycle of folders as a list [a, b, ..., a], or None."""
    state = {}  # folder -> "open" while on the path, "done" after

    def visit(folder, path):
        state[folder] = "open"
        path.append(folder)
        for target in sorted(edges[folder]):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                cycle = visit(target, path)
                if cycle:
                    return cycle
        path.pop()
        state[folder] = "done"
        return None

    for folder in sorted(edges):
        if folder not in state:
            cycle = visit(folder, [])
            if cycle:
                return cycle
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    edges = folder_edges(sys.argv[1])
    cycle = find_cycle(edges)
    if not cycle:
        print("no cycle among the folders of src/")
        return 0
    print("the folders of src/ include each other: " + " -> ".join(cycle))
    for a, b in zip(cycle, cycle[1:]):
        print(f"  {a} includes {b} in: " + ", ".join(edges[a][b]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
