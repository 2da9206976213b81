#!/usr/bin/env python3
"""The share tool's folders are its layers: a file may include files of its
own folder and of the folders its layer sits on, never of a layer above it.
The front-end's folders are layers too, in the same way: the product's
classes at its top, the runner, the views, the portable logic, the
framework. Of the share tool the front-end includes only the sentences,
operations and variables it reads (messages/), the set's shape
(shareset/shape.h), the naming rule (shareset/names.h) and the names of the
sets' locks (shareset/set_lock.h). This reads every
include of Duonel/ and Keelwin/ and fails on any other.

The architecture page (docs/architecture.md) is the one list of the
programs' files: this also fails when a file of Duonel/ or Keelwin/ is not
named there, or when a file table there names a file that is not there."""
import pathlib
import re
import sys

# Each layer and the layers it may include (besides its own folder).
MAY_INCLUDE = {
    "base": [],
    "messages": [],
    "platform": ["base"],
    "report": ["base", "platform", "messages"],
    "field": ["base"],
    "crypto": ["base", "platform"],
    "core": ["base", "field", "crypto"],
    "shareset": ["base", "platform", "report", "messages", "crypto"],
    "passes": ["base", "platform", "report", "field", "crypto", "core", "shareset"],
    "stages": ["base", "platform", "report", "messages", "crypto", "core", "shareset", "passes"],
    "entry": ["base", "platform", "report", "messages", "field", "crypto", "core", "shareset", "passes", "stages"],
}

# The front-end's folders and what each may include besides its own folder;
# "" is its top (the product's classes), which may include any of them.
# "tool" stands for what the front-end may take of the share tool (TOOL).
FRONT_END = {
    "framework": [],
    "res": [],
    "logic": ["tool"],
    "views": ["logic", "framework", "res", "tool"],
    "runner": ["views", "logic", "framework", "res", "tool"],
    "": ["runner", "views", "logic", "framework", "res", "tool"],
}
# The share tool's headers the front-end may include: its sentences,
# operations and variables, the set's shape, the naming rule and the locks'
# names; all
# portable, headers that include only the standard library.
TOOL = ("messages/", "shareset/shape.h", "shareset/names.h", "shareset/set_lock.h")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A system header of the C kind (<windows.h>, <unistd.h>): the portable
# logic includes none, only the standard library's.
SYSTEM_HEADER = re.compile(r'^\s*#\s*include\s+<([^>]+\.h)>', re.M)

PROGRAMS = ("Duonel", "Keelwin")
ARCHITECTURE = pathlib.Path("docs") / "architecture.md"
# What the page writes as code: `name`.
NAMED = re.compile(r"`([^`\n]+)`")
# A file table: its heading's first cell is "File", and each row's first
# cell is one name in backticks.
FILE_TABLE = re.compile(r"^\| File \|.*\n\|[-| ]+\|\n((?:\|.*\n)*)", re.M)
TABLE_ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|", re.M)


def spelled(name: str) -> list[str]:
    """The names one written name stands for: `X.h/.cpp` for X.h and X.cpp."""
    pair = re.fullmatch(r"(.+)\.(\w+)/\.(\w+)", name)
    return [f"{pair[1]}.{pair[2]}", f"{pair[1]}.{pair[3]}"] if pair else [name]


def names_file(name: str, path: pathlib.PurePosixPath) -> bool:
    """Whether a name on the page names the file at path (from its program's
    folder): the file's name or a tail of its path, its stem with `.*`, or
    the bare stem of a header or a source."""
    if name.endswith(".*"):
        stem = name[:-2]
        full = str(path.with_suffix(""))
        return full == stem or full.endswith("/" + stem)
    if "." not in name and "/" not in name:
        return path.suffix in (".h", ".cpp") and path.stem == name
    text = str(path)
    return text == name or text.endswith("/" + name)


def unlisted_files(root: pathlib.Path) -> list[str]:
    page = (root / ARCHITECTURE).read_text(encoding="utf-8")
    names = {n for written in NAMED.findall(page) for n in spelled(written.strip())}
    faults = []
    files = []
    for program in PROGRAMS:
        for path in sorted((root / program).rglob("*")):
            if path.is_file() and path.name != "CMakeLists.txt":
                files.append((program, pathlib.PurePosixPath(path.relative_to(root / program).as_posix())))
    for program, path in files:
        if not any(names_file(name, path) for name in names):
            faults.append(f"{program}/{path}: not named on {ARCHITECTURE}")
    # A file table's rows name files that are there (any program's).
    for written in (row for table in FILE_TABLE.findall(page) for row in TABLE_ROW.findall(table)):
        for name in spelled(written.strip()):
            if not any(names_file(name, path) for _, path in files):
                faults.append(f"{ARCHITECTURE}: names {name}, which is no file of {' or '.join(PROGRAMS)}")
    return faults


def main(root: pathlib.Path) -> int:
    tool = root / "Duonel"
    faults = []
    for path in sorted(tool.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.relative_to(tool).parts[0]
        if layer not in MAY_INCLUDE:
            faults.append(f"{path.relative_to(root)}: in no layer (a folder of Duonel/ that the rule does not name)")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            parts = pathlib.PurePosixPath(included).parts
            if len(parts) < 2:
                faults.append(f"{path.relative_to(root)}: includes \"{included}\" without its layer's folder")
                continue
            if parts[0] != layer and parts[0] not in MAY_INCLUDE[layer]:
                faults.append(f"{path.relative_to(root)}: {layer} includes \"{included}\" ({parts[0]})")
    front = root / "Keelwin"
    for path in sorted(front.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        parts = path.relative_to(front).parts
        folder = parts[0] if len(parts) > 1 else ""
        if folder not in FRONT_END:
            faults.append(f"{path.relative_to(root)}: in no layer of the front-end")
            continue
        text = path.read_text(encoding="utf-8")
        if folder == "logic":
            for header in SYSTEM_HEADER.findall(text):
                faults.append(f"{path.relative_to(root)}: the portable logic includes <{header}>")
        for included in INCLUDE.findall(text):
            if included.startswith(TOOL):
                if "tool" not in FRONT_END[folder]:
                    faults.append(f"{path.relative_to(root)}: {folder} includes the tool's \"{included}\"")
                continue
            first = pathlib.PurePosixPath(included).parts
            if first[0] in MAY_INCLUDE:
                faults.append(f"{path.relative_to(root)}: the front-end includes the tool's \"{included}\"")
                continue
            # A file of the top (its own folder); else the folder named.
            layer = first[0] if len(first) > 1 else ""
            if layer == "" and (path.parent / included).exists() and folder == "":
                continue
            if layer != folder and layer not in FRONT_END[folder]:
                where = folder or "the top"
                faults.append(f"{path.relative_to(root)}: {where} includes \"{included}\"")
    unlisted = unlisted_files(root)
    for fault in faults + unlisted:
        print(fault)
    print(f"{len(faults)} include(s) against the layers" if faults else "every include runs down the layers")
    print(f"{len(unlisted)} fault(s) in the list of files" if unlisted else f"every file is named on {ARCHITECTURE}")
    return 1 if faults or unlisted else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])))
