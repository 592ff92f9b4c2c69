#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Fails when a command line quoted in the documentation names a file of the
source tree that does not exist (an example renamed, a script moved).

    check_command_lines.py SOURCE_DIR

The pages: README.md, docs/*.md and every README.md below the tree. A
command line is a line of a fenced code block, or an inline code span, whose
first word is a command of this project or a tool it documents; the files it
names are its arguments with a folder in them (examples/cfe/sale.xml),
looked up from the source tree's root and from the page's own folder.
Absolute paths, build outputs (build/, dist/, out/), placeholders
(<file>, path/to/...) and shell variables are not files of the tree.
"""

import os
import re
import shlex
import sys

COMMANDS = re.compile(
    r"^(quilvane|quilvane-vprinter|quilvane\.exe|\./run|run|scripts/\S+|examples/\S+|tests/\S+|"
    r"build/\S+|cmake|cpack|ctest|python3?|cc|gcc|\S+-gcc|fpc|mcs|mono|sudo|export|dpkg|apt|"
    r"apt-get|wine|unshare|[A-Z_]+=\S*)$")
NOT_IN_TREE = re.compile(r"^(/|~|\$|%|-|build/|dist/|out/|\./dist/|\./build/|receipts/)|[<>\[\]*{}]|"
                         r"path/to|^[a-z]+://")


def pages(root):
    found = [os.path.join(root, "README.md")]
    found += sorted(os.path.join(root, "docs", name) for name in os.listdir(os.path.join(root, "docs"))
                    if name.endswith(".md"))
    for folder, folders, files in os.walk(root):
        folders[:] = [f for f in folders if not f.startswith(".") and f not in ("build", "third_party",
                                                                               "dist", "out", "docs")]
        if folder != root and "README.md" in files:
            found.append(os.path.join(folder, "README.md"))
    return found


def command_lines(text):
    blocks = re.findall(r"^```[^\n]*\n(.*?)^```", text, re.S | re.M)
    lines = []
    for block in blocks:
        joined = re.sub(r"\\\n", " ", block)
        lines += joined.split("\n")
    outside = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    lines += re.findall(r"`([^`\n]+)`", outside)
    for line in lines:
        line = line.strip()
        if line.startswith("$ "):
            line = line[2:]
        # One command line may hold several commands.
        for command in re.split(r"\s(?:&&|\|\||;|\||&)\s|\s&$", line):
            try:
                words = shlex.split(command, comments=True)
            except ValueError:
                continue
            while words and re.match(r"^[A-Z_]+=", words[0]):
                words = words[1:]
            if words and COMMANDS.match(words[0]):
                yield command, words


def named_files(words):
    for word in words:
        if "=" in word:
            word = word.split("=", 1)[1]
        if "/" not in word or NOT_IN_TREE.search(word):
            continue
        yield word


def main():
    root = os.path.abspath(sys.argv[1])
    missing = []
    checked = 0
    for page in pages(root):
        with open(page, encoding="utf-8") as file:
            text = file.read()
        here = os.path.dirname(page)
        for command, words in command_lines(text):
            for name in named_files(words):
                checked += 1
                if not any(os.path.exists(os.path.join(base, name)) for base in (root, here)):
                    missing.append("%s: %s (in: %s)" % (os.path.relpath(page, root), name, command))
    if missing:
        print("command lines of the documentation name files that do not exist:", file=sys.stderr)
        for line in missing:
            print("  " + line, file=sys.stderr)
        return 1
    print("%d files named by command lines, all present" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
