#!/usr/bin/env python3
"""The share tool's folders are its layers: a file may include files of its
own folder and of the folders its layer sits on, never of a layer above it.
The front-end shares one of them with the tool, the sentences it reads
(messages/), and no other. This reads every include of Duonel/ and Keelwin/
and fails on any other."""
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

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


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
    layers = set(MAY_INCLUDE)
    for path in sorted((root / "Keelwin").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            first = pathlib.PurePosixPath(included).parts[0]
            if first in layers and first != "messages":
                faults.append(f"{path.relative_to(root)}: the front-end includes the tool's \"{included}\"")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) against the layers" if faults else "every include runs down the layers")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])))
