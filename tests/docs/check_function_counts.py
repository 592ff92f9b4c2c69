#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Fails when the documentation counts or lists the library's functions
otherwise than include/quilvane.h declares them.

    check_function_counts.py SOURCE_DIR

The header is the truth: its VEK_ and ZAL_ declarations, and
src/quilvane.def for the ordinals and stdcall sizes. Nothing here is fixed
to today's numbers, so a header that grows by more pairs fails only the
pages that were not brought along. The pages: README.md, docs/*.md, every
README below the tree (the Windows zip's README.txt among them), the package
descriptions in cmake/packaging.cmake, packaging/ and the bindings' sources.

- Counts, in figures or words ("76", "seventy-eight"): a number before
  "functions", qualified as the library's ("exported", "C", "DLL", a
  family prefix) or after "all", "every" or "same", counts every function,
  or the functions of one family when it says "same" or names the family;
  "N families" counts the prefixes; "the ten VEK_ImprimeCodigoBarras..."
  counts the family's functions of that prefix that its table or paragraph
  does not name on its own. Other counts ("the two functions") are left.
- Ordinals written beside a name ("VEK_ImprimeNFCe 77") are the .def's.
- The complete lists name every function of the header and nothing else:
  the reference index's ordinal table and the zip README's, each function
  once with its ordinal (and its parameters or stdcall size where given);
  the index's table of pages and the bindings page's Python table, every
  VEK_ function; and the bindings that the bindings page says declare every
  function do.
"""

import os
import re
import sys

SKIPPED_FOLDERS = ("build", "third_party", "dist", "out", "docs")
# Folders read whole: the packages' texts and the bindings' own documentation.
WHOLE_FOLDERS = ("packaging", "bindings")

UNITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
         "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
         "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]
WORD = (r"(?:(?:" + "|".join(TENS[2:]) + r")(?:[- ](?:" + "|".join(UNITS[1:10]) + r"))?|"
        + "|".join(sorted(UNITS, key=len, reverse=True)) + r")")
NUMBER = r"(?:\d+|" + WORD + r")"
FAMILY = r"(?:VEK|ZAL)_"
# Words between a count and "functions" that make it a count of the library's functions.
QUALIFIER = r"(?:exported|public|C|DLL|library|" + FAMILY + r"(?: and " + FAMILY + r")?)"
COUNT = re.compile(r"(?:\b(?P<before>all|every|same)\s+)?\b(?P<number>" + NUMBER + r")\s+"
                   r"(?P<qualifiers>(?:" + QUALIFIER + r"\s+){0,3})functions\b"
                   r"(?P<after>\s+(?:per|in each|of each)\s+family)?", re.I)
FAMILIES = re.compile(r"\b(?P<number>" + NUMBER + r")\s+(?:function\s+)?families\b", re.I)
FUNCTION = FAMILY + r"[A-Za-z0-9_]+"
GROUP = re.compile(r"\b(?P<number>" + NUMBER + r")\s+(?P<prefix>" + FUNCTION + r")\.\.\.")
ORDINAL = re.compile(r"\b(?P<name>" + FUNCTION + r")\s+(?P<ordinal>\d+)(?=[,);]|\s+and\b)")
NAME = re.compile(r"\b" + FUNCTION + r"\b(?!\.\.\.)")


def number_value(text):
    text = text.lower().replace("-", " ")
    if text.isdigit():
        return int(text)
    words = text.split()
    if words[0] in UNITS:
        return UNITS.index(words[0])
    value = TENS.index(words[0]) * 10
    return value + (UNITS.index(words[1]) if len(words) > 1 else 0)


class Header:
    def __init__(self, root):
        with open(os.path.join(root, "include", "quilvane.h"), encoding="utf-8") as file:
            text = file.read()
        self.declarations = {}
        for match in re.finditer(r"QUILVANE_CALL (" + FUNCTION + r")\(([^)]*)\)", text):
            self.declarations[match.group(1)] = " ".join(match.group(2).split())
        self.names = list(self.declarations)
        self.prefixes = sorted({name[:4] for name in self.names})
        self.per_family = {prefix: [n for n in self.names if n.startswith(prefix)]
                           for prefix in self.prefixes}
        # quilvane.def: NAME@SIZE [= OTHER@SIZE] @ORDINAL
        self.ordinals = {}
        self.sizes = {}
        with open(os.path.join(root, "src", "quilvane.def"), encoding="utf-8") as file:
            definition = file.read()
            for match in re.finditer(r"^\s+(" + FUNCTION + r")@(\d+)\b.*?@(\d+)\s*$", definition,
                                     re.M):
                self.ordinals[match.group(1)] = int(match.group(3))
                self.sizes[match.group(1)] = int(match.group(2))


def pages(root):
    found = [os.path.join(root, "README.md"), os.path.join(root, "cmake", "packaging.cmake")]
    docs = os.path.join(root, "docs")
    found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    whole = [os.path.join(root, top) for top in WHOLE_FOLDERS]
    for top in whole:
        for folder, folders, files in os.walk(top):
            folders.sort()
            found += [os.path.join(folder, name) for name in sorted(files)]
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(f for f in folders if not f.startswith(".") and f not in SKIPPED_FOLDERS
                            and os.path.join(folder, f) not in whole)
        if folder != root:
            found += [os.path.join(folder, name) for name in sorted(files)
                      if name in ("README.md", "README.txt")]
    return found


def plain(text, first_line=1):
    """The text as a reader sees it (no code marks or emphasis, one space between words), and
    the line of the page that each of its characters comes from."""
    flat, lines, line, space = [], [], first_line, False
    for char in text:
        if char == "\n":
            line += 1
        if char in "`*":
            continue
        if char.isspace():
            space = bool(flat)
            continue
        if space:
            flat.append(" ")
            lines.append(line)
            space = False
        flat.append(char)
        lines.append(line)
    return "".join(flat), lines


def blocks(text):
    """The page's tables (runs of lines starting with |) and paragraphs, each with the number
    of its first line."""
    block, first, previous = [], 0, ""
    for number, line in enumerate(text.split("\n") + [""], 1):
        kind = "" if not line.strip() else "table" if line.startswith("|") else "text"
        if block and kind != previous:
            yield first, "\n".join(block)
            block = []
        if kind:
            if not block:
                first = number
            block.append(line)
        previous = kind


class Checker:
    def __init__(self, root):
        self.root = root
        self.header = Header(root)
        self.faults = []

    def fault(self, page, line, message):
        self.faults.append(f"{os.path.relpath(page, self.root)}:{line}: {message}")

    def check_counts(self, page, text):
        header = self.header
        total = len(header.names)
        for first_line, block in blocks(text):
            flat, lines = plain(block, first_line)
            named = set(NAME.findall(flat))
            for match in COUNT.finditer(flat):
                before = (match.group("before") or "").lower()
                qualifiers = match.group("qualifiers")
                if not qualifiers.strip() and before not in ("all", "every", "same"):
                    continue  # a count of some functions, such as "the two functions"
                families = re.findall(FAMILY, qualifiers)
                value = number_value(match.group("number"))
                if before == "same" or match.group("after") or len(families) == 1:
                    prefix = families[0] if len(families) == 1 else header.prefixes[0]
                    expected, what = len(header.per_family[prefix]), "functions in each family"
                else:
                    expected, what = total, "exported functions"
                if value != expected:
                    self.fault(page, lines[match.start()],
                               f'"{match.group(0).strip()}": the header declares {expected} {what}')
            for match in FAMILIES.finditer(flat):
                if number_value(match.group("number")) != len(header.prefixes):
                    self.fault(page, lines[match.start()], f'"{match.group(0)}": the header '
                               f"declares {len(header.prefixes)} families")
            for match in GROUP.finditer(flat):
                prefix = match.group("prefix")
                covered = [n for n in header.per_family[prefix[:4]] if n.startswith(prefix)
                           and n not in named and n.replace("VEK_", "ZAL_") not in named
                           and n.replace("ZAL_", "VEK_") not in named]
                if number_value(match.group("number")) != len(covered):
                    self.fault(page, lines[match.start()],
                               f'"{match.group(0)}": {len(covered)} functions of the header begin '
                               f"so and are not named beside it")
            for match in ORDINAL.finditer(flat):
                name, ordinal = match.group("name"), int(match.group("ordinal"))
                if name in header.ordinals and header.ordinals[name] != ordinal:
                    self.fault(page, lines[match.start()],
                               f'"{match.group(0)}": its ordinal is {header.ordinals[name]}')

    def table(self, page, text, heading):
        """The rows of the Markdown table whose header row starts with heading, as cells."""
        lines = text.split("\n")
        for number, line in enumerate(lines, 1):
            if line.startswith(heading):
                rows = []
                for offset, row in enumerate(lines[number + 1:], number + 2):
                    if not row.startswith("|"):
                        break
                    rows.append((offset, [cell.strip() for cell in row.strip("|").split("|")]))
                return number, rows
        self.fault(page, 1, f'no table headed "{heading}", which lists the functions')
        return 0, []

    def complete(self, page, line, names, family, what, once=True):
        """names (a list, in order of appearance) must be the family's functions (every
        function for None), and each only once when once is set."""
        header = self.header
        wanted = [n for n in header.names if family is None or n.startswith(family)]
        for name in sorted(set(names) - set(header.names)):
            self.fault(page, line, f"{what} names {name}, which the header does not declare")
        for name in wanted:
            if name not in names:
                self.fault(page, line, f"{what} lacks {name}")
        for name in sorted({n for n in names if once and names.count(n) > 1}):
            self.fault(page, line, f"{what} names {name} more than once")

    def check_ordinal(self, page, line, name, ordinal):
        if name in self.header.ordinals and self.header.ordinals[name] != int(ordinal):
            self.fault(page, line, f"{name} has the ordinal {self.header.ordinals[name]}, "
                                   f"not {ordinal}")

    def named_with_groups(self, cells):
        """The functions a table names, its "the N PREFIX..." groups expanded."""
        text = plain(" ".join(cells))[0]
        names = NAME.findall(text)
        for match in GROUP.finditer(text):
            prefix = match.group("prefix")
            names += [n for n in self.header.per_family[prefix[:4]]
                      if n.startswith(prefix) and n not in names]
        return names

    def check_page_index(self):
        page = os.path.join(self.root, "docs", "README.md")
        with open(page, encoding="utf-8") as file:
            text = file.read()
        line, rows = self.table(page, text, "| Page | Functions |")
        names = self.named_with_groups([cell for _, row in rows for cell in row[1:]])
        self.complete(page, line, names, "VEK_", "the table of pages", once=False)

        line, rows = self.table(page, text, "| Ord | `VEK_` function |")
        names = []
        for number, row in rows:
            if len(row) < 4 or not row[0].isdigit():
                continue
            for ordinal, cell in ((row[0], row[1]), (row[2], row[3])):
                match = re.match(r"`(" + FUNCTION + r")(?:\(([^)]*)\))?`$", cell)
                if not match:
                    self.fault(page, number, f'"{cell}" is not a function name')
                    continue
                name = match.group(1)
                names.append(name)
                self.check_ordinal(page, number, name, ordinal)
                declared = self.header.declarations.get(name)
                if match.group(2) is not None and declared is not None and \
                        " ".join(match.group(2).split()) != declared:
                    self.fault(page, number, f"{name} is declared ({declared})")
        self.complete(page, line, names, None, "the table of functions")

    def check_zip_readme(self):
        page = os.path.join(self.root, "packaging", "windows", "README.txt")
        with open(page, encoding="utf-8") as file:
            text = file.read()
        rows = re.findall(r"^ +(\d+) +(" + FUNCTION + r")@(\d+) +(\d+) +(" + FUNCTION + r")\s*$",
                          text, re.M)
        line = text[:text.find(rows[0][1])].count("\n") + 1 if rows else 1
        names = []
        for ordinal, name, size, twin_ordinal, twin in rows:
            names += [name, twin]
            self.check_ordinal(page, line, name, ordinal)
            self.check_ordinal(page, line, twin, twin_ordinal)
            if name in self.header.sizes and self.header.sizes[name] != int(size):
                self.fault(page, line, f"{name} takes {self.header.sizes[name]} bytes of "
                                       f"arguments, not {size}")
        self.complete(page, line, names, None, "the table of ordinals")

    def check_bindings(self):
        page = os.path.join(self.root, "docs", "bindings.md")
        with open(page, encoding="utf-8") as file:
            text = file.read()
        line, rows = self.table(page, text, "| Method | Function |")
        names = self.named_with_groups([row[-1] for _, row in rows])
        self.complete(page, line, names, "VEK_", "the table of Python methods", once=False)
        # Where the page says a binding declares every function, it does.
        sources = {
            "pascal/quilvane.pas": r"\bname '(" + FUNCTION + r")'",
            "csharp/Quilvane.cs": r'EntryPoint = "(' + FUNCTION + r')"',
            "vb6/quilvane.bas": r"\bFunction (" + FUNCTION + r") Lib\b",
        }
        for source, declaration in sources.items():
            path = os.path.join(self.root, "bindings", source)
            with open(path, encoding="utf-8") as file:
                declared = set(re.findall(declaration, file.read()))
            self.complete(path, 1, sorted(declared), None, "the binding")

    def run(self):
        header = self.header
        for name in header.names:
            if name not in header.ordinals:
                self.fault(os.path.join(self.root, "src", "quilvane.def"), 1,
                           f"{name} of the header has no ordinal")
        for page in pages(self.root):
            try:
                with open(page, encoding="utf-8") as file:
                    text = file.read()
            except (UnicodeDecodeError, IsADirectoryError):
                continue
            self.check_counts(page, text)
        self.check_page_index()
        self.check_zip_readme()
        self.check_bindings()


def main():
    checker = Checker(os.path.abspath(sys.argv[1]))
    if not checker.header.names:
        print("no exported functions found in include/quilvane.h")
        return 1
    checker.run()
    for fault in checker.faults:
        print(fault)
    if checker.faults:
        print(f"{len(checker.faults)} places count or list the functions otherwise than "
              f"include/quilvane.h ({len(checker.header.names)} functions)")
        return 1
    print(f"every count and list of the {len(checker.header.names)} functions agrees with the "
          f"header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
