#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The --help text that help2man makes a program's manual page of: the
program's own --help, laid out for help2man's sections.

    QUILVANE_MANUAL_PROGRAM=PROGRAM manual_help.py --help

help2man runs this in place of the program (its --version-string gives the
version, so only --help is asked). From the CLI11 help of PROGRAM:

- the description and the usage line, then the paragraphs that follow the
  lists (how subcommands run, examples, these as command lines) become the
  DESCRIPTION;
- the "Options:" list the OPTIONS;
- the lists of subcommands, then for each subcommand with options or
  arguments of its own its usage and their list (from PROGRAM SUBCOMMAND
  --help), a SUBCOMMANDS section;
- a paragraph that begins "Exit status:" an EXIT STATUS section.

A name in a list is a subcommand when PROGRAM NAME --help answers with the
usage of NAME.
"""

import os
import re
import subprocess
import sys


def help_text(program, *words):
    result = subprocess.run([program, *words, "--help"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, check=False)
    return result.stdout if result.returncode == 0 else ""


def paragraphs(text):
    """The text's paragraphs (runs of lines between blank lines), as lists of lines."""
    found, lines = [], []
    for line in text.rstrip("\n").split("\n") + [""]:
        if line.strip():
            lines.append(line.rstrip())
        elif lines:
            found.append(lines)
            lines = []
    return found


def is_list(paragraph):
    """A heading ending in a colon, then indented lines."""
    return (len(paragraph) > 1 and re.match(r"^\S.*:$", paragraph[0]) is not None
            and all(line.startswith(" ") for line in paragraph[1:]))


def usage(text, program):
    """The usage of a help text, without the folder of the program."""
    match = re.search(r"^Usage: (\S+)(.*)$", text, re.M)
    if not match:
        return ""
    return os.path.basename(program) + match.group(2)


def subcommand(program, name):
    """The help of PROGRAM NAME when NAME is one of its subcommands, else None."""
    if not re.match(r"^[a-z][a-z0-9-]*$", name):
        return None
    text = help_text(program, name)
    if not usage(text, program).startswith(os.path.basename(program) + " " + name + " "):
        return None
    return text


def details(program, text):
    """The usage of one subcommand as a heading, then its arguments and options but the
    help option: nothing when it has none."""
    items, skipping = [], False
    for paragraph in paragraphs(text):
        if not (is_list(paragraph) and paragraph[0] in ("Positionals:", "Options:")):
            continue
        for line in paragraph[1:]:
            if re.match(r"^ {20,}\S", line):  # the description of the line above
                if not skipping:
                    items.append(line)
                continue
            skipping = re.match(r"^ +-h,--help\b", line) is not None
            if not skipping:
                items.append(line)
    if not items:
        return []
    return [usage(text, program) + ":"] + items


def main():
    program = os.environ.get("QUILVANE_MANUAL_PROGRAM")
    if not program or sys.argv[1:] != ["--help"]:
        print("usage: QUILVANE_MANUAL_PROGRAM=PROGRAM manual_help.py --help", file=sys.stderr)
        return 2
    text = help_text(program)
    if not text:
        print(f"manual_help.py: {program} --help failed", file=sys.stderr)
        return 1
    parts = paragraphs(text)
    head, rest = parts[0], parts[1:]
    head[-1] = "Usage: " + usage("\n".join(head), program)

    options, lists, commands, description, exit_status = [], [], [], [], []
    exits = [i for i, p in enumerate(rest) if p[0].startswith("Exit status:")]
    last_list = max([i for i, p in enumerate(rest) if is_list(p) and i not in exits], default=-1)
    for index, paragraph in enumerate(rest):
        if index in exits:
            first = paragraph[0][len("Exit status:"):].strip()
            exit_status = ([first] if first else []) + paragraph[1:]
        elif index <= last_list and is_list(paragraph) and paragraph[0] == "Options:":
            options.append(paragraph)
        elif index <= last_list and is_list(paragraph):
            helps = [subcommand(program, line.split()[0])
                     for line in paragraph[1:] if re.match(r"^  \S", line)]
            helps = [each for each in helps if each is not None]
            if helps:
                # The section's name says it: a bare "Subcommands:" heading goes.
                lists.append(paragraph[1:] if paragraph[0] == "Subcommands:" else paragraph)
                commands += [details(program, each) for each in helps]
            else:
                options.append(paragraph)
        elif all(line.startswith("  ") for line in paragraph):
            # Command lines: help2man keeps lines that start with a prompt apart.
            description.append(["  $ " + line.strip() for line in paragraph])
        else:
            description.append(paragraph)

    out = [head] + description + options
    if lists:
        out.append(["*Subcommands*"])
        out += lists + [lines for lines in commands if lines]
    if exit_status:
        out += [["*Exit status*"], exit_status]
    text = "\n\n".join("\n".join(lines) for lines in out)
    # "-o,--output" as help2man knows options: "-o, --output"; and the
    # choices of a value, "{codabar,code128,...}", with room to break the line.
    text = re.sub(r"(?m)^( +-\w),(--\w)", r"\1, \2", text)
    print(re.sub(r"\{[^{}\s]*,[^{}\s]*\}", lambda m: m.group(0).replace(",", ", "), text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
