#!/usr/bin/env python3
"""The built share tool against a full disk.

Each scenario runs the tool in a private mount namespace (unshare -m) whose
working folder is a small tmpfs sized so that the disk fills at one chosen
write: each of the three file shares and three key shares of a split, and
the restored file. The table gives the exit code, the last log entry and the
files that must be on the disk afterwards; every scenario also checks that
nothing is lost: the original untouched, no temporary file left, an existing
file of the restored name byte for byte intact, a restored file exact.

  disk_full.py --duonel PATH --work DIR                       native
  disk_full.py --duonel Duonel.exe --work DIR --wine-run scripts/wine-run
                                                              through Wine

With Wine, each scenario starts its own wineserver inside the namespace (in a
prefix of its own under DIR, so that no server outside can serve it) and ends
it with wineserver -k before the namespace goes.
"""
import argparse
import os
import random
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tessaron_support import (Tool, copy_share_set, entries, flip_byte, fresh_folder, left_in, operation,  # noqa: E402
                              sha256, sha256_of, share_folder, share_paths, temporaries)

PAGE = os.sysconf("SC_PAGE_SIZE")
NAME = "report.pdf"
SIZE = 256 * PAGE  # the original: a whole number of pages


def pages(n):
    return (n + PAGE - 1) // PAGE


SHARES = share_paths(NAME)
ORIGINAL_PAGES = pages(SIZE)
FILE_SHARE_PAGES = pages(SIZE + 17)
KEY_SHARE_PAGES = pages(512)
# A split writes the three file shares side by side, chunk by chunk, so their
# first SIZE bytes take 3 * ORIGINAL_PAGES; the last 17 bytes of each share
# (tag and x-coordinate) then take one more page per share, in share order.
# The key shares follow one by one.
SPLIT_BEFORE_TAGS = ORIGINAL_PAGES + 3 * ORIGINAL_PAGES
SHARE_SET_PAGES = 3 * FILE_SHARE_PAGES + 3 * KEY_SHARE_PAGES


def scenarios(nospace):
    all_files = ["F1", "F2", "F3"]
    out = []
    for n in (1, 2, 3):
        out.append(dict(
            name=f"split: disk full at file share {n}", op="SPLIT",
            capacity=SPLIT_BEFORE_TAGS + (n - 1), exit=21,
            last=f"\tWriteFile faliure:  {nospace}", placed=all_files[: n - 1]))
    for n in (1, 2, 3):
        out.append(dict(
            name=f"split: disk full at key share {n}", op="SPLIT",
            capacity=ORIGINAL_PAGES + 3 * FILE_SHARE_PAGES + (n - 1), exit=21,
            last=f"\tWriteFile falure:  {nospace}", placed=all_files + [f"S{k}" for k in range(1, n)]))
    out.append(dict(
        name="split: room for every share", op="SPLIT",
        capacity=ORIGINAL_PAGES + SHARE_SET_PAGES, exit=0,
        last="\tGreat!", placed=all_files + ["S1", "S2", "S3"]))
    out.append(dict(
        name="restore: disk full", op="COMBINE",
        capacity=SHARE_SET_PAGES + ORIGINAL_PAGES // 2, exit=23,
        last=f"\tWriteFile failure:  {nospace}", existing=None))
    out.append(dict(
        name="restore: disk full, a file of that name exists", op="COMBINE",
        capacity=SHARE_SET_PAGES + 2 + ORIGINAL_PAGES // 2, exit=23,
        last=f"\tWriteFile failure:  {nospace}", existing=os.urandom(2 * PAGE)))
    out.append(dict(
        name="restore: room enough, a file of that name exists", op="COMBINE",
        capacity=SHARE_SET_PAGES + 2 + ORIGINAL_PAGES, exit=0,
        last="\tGreat!", existing=os.urandom(2 * PAGE)))
    # Key share 1 damaged in its key: every combination under key pairs 1-2
    # and 3-1 decrypts into a staged file and fails. Each failed attempt's
    # file goes before the next, so room for one restored file is enough.
    out.append(dict(
        name="restore: a damaged key share, room for one restored file", op="COMBINE",
        capacity=SHARE_SET_PAGES + ORIGINAL_PAGES + 4, exit=0,
        last="\tGreat!", existing=None, damage=("S1", 5)))
    # A repair keeps the share it replaces: the new one needs its whole size
    # beside it. Without that room it says so before writing anything; the
    # room free is two pages short of the share, so that both sizes round
    # alike and are told to the byte.
    out.append(dict(
        name="repair: no room for the rebuilt share beside the damaged one", op="REPAIR",
        capacity=SHARE_SET_PAGES + FILE_SHARE_PAGES - 2, exit=21,
        last="\tNot enough room in Vesk3_report_pdf for the rebuilt File Share 3: {room}. "
             "Nothing was written; free space there, or delete the damaged share yourself "
             "(Vesk3_report_pdf/F310_report.pdf) so that it is not kept, then repair again",
        damage=("F3", 5)))
    out.append(dict(
        name="repair: room for the rebuilt share", op="REPAIR",
        capacity=SHARE_SET_PAGES + FILE_SHARE_PAGES + 2, exit=0,
        last="\tA repair cannot revoke a share: the share it replaced still restores the file with any one of the "
             "others. If that share may be in someone else's hands, protect the file again (a new key) and delete "
             "the old shares",
        damage=("F3", 5)))
    return out


class Runner:
    """Runs the tool on a disk of a chosen size."""

    def __init__(self, tool, work):
        self.tool = tool
        self.work = work

    def run(self, stage, capacity_pages, op, target, out):
        """Copies stage onto a fresh tmpfs of the given size, runs the tool
        there and copies what it left to out/after."""
        os.makedirs(out, exist_ok=True)
        mnt = os.path.join(out, "mnt")
        after = os.path.join(out, "after")
        os.makedirs(mnt, exist_ok=True)
        stop = f"; {self.tool.stop_command()}" if self.tool.stop_command() else ""
        script = f"""
set -e
mount -t tmpfs -o size={capacity_pages * PAGE},mode=0755 tmpfs {shlex.quote(mnt)}
cp -a {shlex.quote(stage)}/. {shlex.quote(mnt)}/
cd {shlex.quote(mnt)}
set +e
{self.tool.shell_command()} >{shlex.quote(out)}/stdout 2>{shlex.quote(out)}/stderr
echo $? >{shlex.quote(out)}/rc{stop}
cd /
mkdir -p {shlex.quote(after)}
cp -a {shlex.quote(mnt)}/. {shlex.quote(after)}/
"""
        subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script], check=True,
                       env=self.tool.env(operation(op, target)))
        with open(os.path.join(out, "rc")) as f:
            rc = int(f.read())
        with open(os.path.join(out, "stdout"), "rb") as f:
            log = [e.rstrip("\r") for e in entries(f.read())]
        return rc, log, after


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--wine-run")
    args = ap.parse_args()
    work = fresh_folder(os.path.abspath(args.work))
    if args.wine_run:
        # Each scenario starts the prefix's own server inside its namespace
        # and ends it before the namespace goes.
        tool = Tool.under_wine(args.duonel, args.wine_run, os.path.join(work, "wineprefix"))
    else:
        tool = Tool(args.duonel)
    runner = Runner(tool, work)
    tool.make_prefix()
    # The system's own text for the error: strerror(ENOSPC), or Wine's text
    # for ERROR_DISK_FULL (Windows itself words it differently).
    nospace = "Disk full." if tool.wine_run else "No space left on device"

    rng = random.Random(20240601)
    original = bytes(rng.getrandbits(8) for _ in range(SIZE))
    split_stage = os.path.join(runner.work, "stage-split")
    os.makedirs(split_stage)
    with open(os.path.join(split_stage, NAME), "wb") as f:
        f.write(original)

    # The share set the restores start from: a split with room to spare.
    rc, log, made = runner.run(split_stage, ORIGINAL_PAGES + SHARE_SET_PAGES + 64, "SPLIT", NAME,
                                   os.path.join(runner.work, "make-shares"))
    if rc != 0:
        print("disk_full: the split that makes the shares failed:", rc, log[-1:] or "")
        return 1
    restore_stage = os.path.join(runner.work, "stage-restore")
    os.makedirs(restore_stage)
    copy_share_set(made, restore_stage, NAME)

    failures = 0
    table = scenarios(nospace)
    for i, sc in enumerate(table):
        out = os.path.join(runner.work, f"scenario-{i}")
        problems = []
        if sc["op"] == "SPLIT":
            rc, log, after = runner.run(split_stage, sc["capacity"], "SPLIT", NAME, out)
            placed = sorted(k for k, p in SHARES.items() if os.path.isfile(os.path.join(after, p)))
            if placed != sorted(sc["placed"]):
                problems.append(f"share files on disk {placed}, expected {sorted(sc['placed'])}")
            if sha256(os.path.join(after, NAME)) != sha256_of(original):
                problems.append("the original file changed")
            for k in placed:
                if k.startswith("F") and os.path.getsize(os.path.join(after, SHARES[k])) != SIZE + 17:
                    problems.append(f"file share {k} is not whole")
        elif sc["op"] == "REPAIR":
            stage = os.path.join(out, "stage")
            shutil.copytree(restore_stage, stage)
            share, at = sc["damage"]
            flip_byte(os.path.join(stage, SHARES[share]), at)
            rc, log, after = runner.run(stage, sc["capacity"], "REPAIR", share_folder(1, NAME), out)
            free = (sc["capacity"] - SHARE_SET_PAGES) * PAGE
            sc = dict(sc, last=sc["last"].replace("{room}", f"{SIZE + 17} bytes needed, {free} bytes free"))
            kept = os.path.join(after, SHARES[share] + ".replaced")
            if sc["exit"] == 0:
                if not os.path.exists(kept) or sha256(kept) != sha256(os.path.join(stage, SHARES[share])):
                    problems.append("the damaged share was not kept")
            else:
                if os.path.exists(kept):
                    problems.append("a share was moved aside")
                for k, p in SHARES.items():
                    if sha256(os.path.join(after, p)) != sha256(os.path.join(stage, p)):
                        problems.append(f"share {k} changed")
        else:
            stage = os.path.join(out, "stage")
            shutil.copytree(restore_stage, stage)
            if sc.get("damage"):
                share, at = sc["damage"]
                flip_byte(os.path.join(stage, SHARES[share]), at)
            if sc["existing"] is not None:
                with open(os.path.join(stage, NAME), "wb") as f:
                    f.write(sc["existing"])
            rc, log, after = runner.run(stage, sc["capacity"], "COMBINE", share_folder(2, NAME), out)
            restored = os.path.join(after, NAME)
            if sc["exit"] == 0:
                expected = sha256_of(original)
            elif sc["existing"] is not None:
                expected = sha256_of(sc["existing"])
            else:
                expected = None
            got = sha256(restored) if os.path.exists(restored) else None
            if got != expected:
                problems.append("restored name holds " + ("nothing" if got is None else "other bytes")
                                + " (expected " + ("nothing" if expected is None else "the right bytes") + ")")
            for k, p in SHARES.items():
                if sha256(os.path.join(after, p)) != sha256(os.path.join(stage, p)):
                    problems.append(f"share {k} changed")
        if rc != sc["exit"]:
            problems.append(f"exit code {rc}, expected {sc['exit']}")
        if not log or log[-1] != sc["last"]:
            problems.append(f"last entry {log[-1:]!r}, expected {sc['last']!r}")
        left = temporaries(after)
        if left:
            problems.append(f"temporary files left: {left}")
        status = "ok" if not problems else "FAILED"
        print(f"{status:6} {sc['name']} (tmpfs {sc['capacity']} pages): exit {rc}, last entry {log[-1:]!r}")
        for p in problems:
            print("         " + p)
        if problems:
            failures += 1
            print("         left on the disk: " + " ".join(left_in(after)))
            with open(os.path.join(out, "stdout"), "rb") as f:
                sys.stdout.write(f.read().decode("utf-8", "replace"))
        else:
            shutil.rmtree(out, ignore_errors=True)
    print(f"{len(table) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
