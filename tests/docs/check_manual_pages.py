#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Fails when a built manual page leaves out an option of its program, has
no EXIT STATUS section, or makes man warn.

    check_manual_pages.py PAGE PROGRAM [PAGE PROGRAM ...]

The options are those that PROGRAM --help and the --help of each of its
subcommands list; the subcommands are found as the page's generator finds
them (packaging/debian/manual_help.py), by asking the program. The warnings
are those of man --warnings on an 80-column terminal, as lintian reads a
page.
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "packaging", "debian"))
import manual_help  # noqa: E402


def options(text):
    """The options that a help text lists: every -x and --name that begins an option line."""
    found = []
    for line in text.split("\n"):
        match = re.match(r"^ +(-[^\s]+)", line)
        if match:
            found += re.findall(r"--?[A-Za-z][\w-]*", match.group(1))
    return found


def every_option(program):
    text = manual_help.help_text(program)
    found = set(options(text))
    for paragraph in manual_help.paragraphs(text):
        if manual_help.is_list(paragraph) and paragraph[0] not in ("Options:", "Positionals:"):
            for line in paragraph[1:]:
                words = line.split()
                help_text = manual_help.subcommand(program, words[0]) if words else None
                if help_text is not None:
                    found |= set(options(help_text))
    return found


def page_text(page):
    """The page's text without the roff escapes around words."""
    with open(page, encoding="utf-8") as file:
        text = file.read()
    text = re.sub(r"\\f[BIRP]|\\[,/&]", "", text)
    return text.replace("\\-", "-").replace("\\e", "\\")


def main():
    faults = []
    arguments = sys.argv[1:]
    for page, program in zip(arguments[::2], arguments[1::2]):
        name = os.path.basename(page)
        wanted = every_option(program)
        if not wanted:
            faults.append(f"{name}: {program} --help lists no options")
        text = page_text(page)
        for option in sorted(wanted):
            if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text):
                faults.append(f"{name}: lacks the option {option}")
        if not re.search(r'^\.SH "?EXIT STATUS"?$', text, re.M):
            faults.append(f"{name}: has no EXIT STATUS section")
        environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
        result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                env=environment, check=False)
        for line in result.stderr.splitlines():
            faults.append(f"{name}: man: {line}")
        if result.returncode != 0:
            faults.append(f"{name}: man ended with {result.returncode}")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(arguments) // 2} manual pages hold every option of their programs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
