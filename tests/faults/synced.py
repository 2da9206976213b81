#!/usr/bin/env python3
"""What the built share tool asks of the disk, traced: every share and every
restored file is synced before it takes its final name, and its folder is
synced after, so that a power loss leaves either nothing or the whole file
under that name.

The tool runs under strace (native build only); the trace's calls are the
real ones, not the fault seam's, so a flush that kept its seam but lost its
system call fails here. Each run is one case of a table: a split, a repair
of a damaged share, a repair of a lost share folder, a restore, a restore
over an existing file.

  synced.py --duonel PATH --work DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tessaron_support import (Tool, flip_byte, fresh_folder, operation, report, share_folder, share_paths,  # noqa: E402
                              string_arg, traced_calls)

NAME = "report.pdf"
SHARES = share_paths(NAME)
CALLS = "openat,open,fsync,fdatasync,linkat,rename,renameat,renameat2"

FD = re.compile(r"^(-?\d+|AT_FDCWD)(?:<([^>]*)>)?(?:\(deleted\))?$")


class Disk:
    """What the trace did to names and files: which object each name holds,
    which objects were synced when, which folders were synced when."""

    def __init__(self, cwd):
        self.cwd = cwd
        self.fd_path = {}       # descriptor -> the path strace gave it
        self.object_of = {}     # absolute name -> the object (an fd path) it names
        self.synced_at = {}     # object -> the steps at which it was synced
        self.named = []         # (step, absolute final name, object)
        self.step = 0

    def absolute(self, p):
        return os.path.normpath(p if os.path.isabs(p) else os.path.join(self.cwd, p))

    def fd_arg(self, a):
        m = FD.match(a)
        if not m or m.group(1) == "AT_FDCWD":
            return None
        return m.group(2) or self.fd_path.get(m.group(1))

    def take(self, name, args, result, path):
        self.step += 1
        if result < 0:
            return
        if name in ("open", "openat"):
            if path:
                self.fd_path[str(result)] = path
        elif name in ("fsync", "fdatasync"):
            target = self.fd_arg(args[0])
            if target:
                self.synced_at.setdefault(target, []).append(self.step)
        elif name == "linkat":
            source = string_arg(args[1])
            fd = re.match(r"^/proc/self/fd/(\d+)$", source or "")
            obj = self.fd_path.get(fd.group(1)) if fd else (self.fd_arg(args[0]) if source == "" else
                                                              self.object_of.get(self.absolute(source), source))
            dest = self.absolute(string_arg(args[3]))
            self.object_of[dest] = obj
            self.named.append((self.step, dest, obj))
        elif name in ("rename", "renameat", "renameat2"):
            src, dst = (args[0], args[1]) if name == "rename" else (args[1], args[3])
            src, dst = self.absolute(string_arg(src)), self.absolute(string_arg(dst))
            obj = self.object_of.pop(src, src)
            self.object_of[dst] = obj
            self.named.append((self.step, dst, obj))


def check(trace, cwd, finals):
    """The problems with how `finals` (absolute names) took their names."""
    disk = Disk(cwd)
    for c in traced_calls(trace):
        disk.take(*c)
    problems = []
    for final in finals:
        events = [(s, o) for s, d, o in disk.named if d == final]
        if not events:
            problems.append(f"{os.path.relpath(final, cwd)}: never given its name")
            continue
        step, obj = events[-1]
        if not any(s < step for s in disk.synced_at.get(obj, [])):
            problems.append(f"{os.path.relpath(final, cwd)}: not synced before it took its name ({obj})")
        folder = os.path.dirname(final)
        if not any(s > step for s in disk.synced_at.get(folder, [])):
            problems.append(f"{os.path.relpath(final, cwd)}: its folder not synced after")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    work = fresh_folder(os.path.abspath(args.work))
    tool = Tool(args.duonel)
    original = os.urandom(300_000)

    def fresh_set(folder):
        os.makedirs(folder)
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(original)
        rc = tool.run(folder, operation("SPLIT", NAME)).returncode
        if rc != 0:
            raise SystemExit(f"synced: the split that makes a share set failed with {rc}")
        os.remove(os.path.join(folder, NAME))

    def share(folder, k):
        return os.path.join(folder, SHARES[k])

    cases = [
        # (name, set up the folder, variables, the final names to check)
        ("split", lambda d: (os.makedirs(d), open(os.path.join(d, NAME), "wb").write(original)),
         operation("SPLIT", NAME), [SHARES[k] for k in sorted(SHARES)]),
        ("repair of a damaged file share and a lost key share",
         lambda d: (fresh_set(d), flip_byte(share(d, "F2"), 1000), os.remove(share(d, "S3"))),
         operation("REPAIR", share_folder(1, NAME)), [SHARES["F2"], SHARES["S3"]]),
        ("repair of a lost share folder", lambda d: (fresh_set(d), shutil.rmtree(os.path.join(d, share_folder(3, NAME)))),
         operation("REPAIR", share_folder(1, NAME)), [SHARES["F3"], SHARES["S3"]]),
        ("restore", fresh_set, operation("COMBINE", share_folder(2, NAME)), [NAME]),
        ("restore over an existing file",
         lambda d: (fresh_set(d), open(os.path.join(d, NAME), "wb").write(b"an older version")),
         operation("COMBINE", share_folder(2, NAME)), [NAME]),
    ]
    failures = 0
    for i, (label, setup, variables, finals) in enumerate(cases):
        folder = os.path.join(work, f"case-{i}")
        setup(folder)
        trace = os.path.join(work, f"case-{i}.trace")
        p = subprocess.run(["strace", "-f", "-qq", "-y", "-s", "4096", "-e", f"trace={CALLS}", "-o", trace]
                           + tool.argv(), cwd=folder, env=tool.env(variables), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
        problems = [] if p.returncode == 0 else [f"exit code {p.returncode}"]
        problems += check(trace, os.path.realpath(folder), [os.path.join(os.path.realpath(folder), f) for f in finals])
        failures += report(label, problems)
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
