#!/usr/bin/env python3
"""An update killed at each step of the replacement, then the next runs.

Each case protects a file (beside it, or in three places), changes it, starts
an update and kills it (SIGKILL, no chance to clean up) right after a chosen
entry of its log. Then, from what is on disk: a restore gives the earlier or
the new version, whole; the next update succeeds, and CHECK calls the set it
leaves intact; the three share folders hold only the new set's share files,
no marked folder is left, and a restore gives the new version.

  update_kills.py --duonel PATH --work DIR
"""
import argparse
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tessaron_support import Tool, fresh_folder, operation, report, share_folder, sha256, sha256_of  # noqa: E402

NAME = "ledger.ods"
PLACES = ["usb1", "usb2", "usb3"]
# The entries after which a case kills the update: each step of making the
# new set, proving it, marking it proven, swapping and removing.
MOMENTS = [
    "\tCreated Share Folder 2 successfully:",
    "\tFile Share 2 written to disk successfully:",
    "\tSecret Share 3 written to disk successfully:",
    "\tRead File Share 1 from disk successfully",
    "\tSuccessfully verified all combinations to re-generate the original file",
    "\tPut the new Share Folder 1 in place:",
    "\tPut the new Share Folder 3 in place:",
    "\tRemoved the earlier Share Folder 1:",
]


def places_list(tool):
    return tool.separator.join(PLACES)


def run_until(tool, cwd, variables, moment):
    """Starts the tool and kills it right after the entry that begins with
    `moment`; None when it was killed there, else how it ended (its exit code
    and its last entries)."""
    p = tool.start(cwd, variables)
    seen = []
    for line in p.stdout:
        seen.append(line[20:].decode("utf-8", "replace").rstrip("\n"))
        if seen[-1].startswith(moment):
            os.killpg(p.pid, signal.SIGKILL)
            p.stdout.close()
            p.wait()
            p.stderr.close()
            return None
    p.stdout.close()
    p.wait()
    err = p.stderr.read().decode("utf-8", "replace")
    p.stderr.close()
    return f"exit code {p.returncode}; last entries {seen[-3:]}; standard error {err[-300:]!r}"


def restore(tool, folder, apart):
    """The version the share folders give now, restored into a folder of its
    own: its SHA-256, or None."""
    out = os.path.join(folder, "restored")
    os.makedirs(out, exist_ok=True)
    target = os.path.join(out, NAME)
    if os.path.exists(target):
        os.remove(target)
    if apart:
        cwd = os.path.join(folder, PLACES[0])
        further = tool.separator.join(os.path.join(folder, PLACES[n], share_folder(n + 1, NAME)) for n in (1, 2))
        variables = operation("COMBINE", share_folder(1, NAME), VESKSHAREFOLDERS=further, VESKRESTORETO=out)
    else:
        cwd, variables = folder, operation("COMBINE", share_folder(1, NAME), VESKRESTORETO=out)
    rc = tool.run(cwd, variables).returncode
    return sha256(target) if rc == 0 and os.path.exists(target) else None


def checked(tool, folder, apart):
    """CHECK's exit code on the set as it stands."""
    if apart:
        further = tool.separator.join(os.path.join(folder, PLACES[n], share_folder(n + 1, NAME)) for n in (1, 2))
        return tool.run(os.path.join(folder, PLACES[0]),
                        operation("CHECK", share_folder(1, NAME), VESKSHAREFOLDERS=further)).returncode
    return tool.run(folder, operation("CHECK", share_folder(1, NAME))).returncode


def only_the_new_set(folder, apart):
    problems = []
    for n in (1, 2, 3):
        share = os.path.join(folder, PLACES[n - 1] if apart else "", share_folder(n, NAME))
        names = sorted(os.listdir(share)) if os.path.isdir(share) else None
        want = [f"F{n}10_{NAME}", f"S{n}10_{NAME}"]
        if names != want:
            problems.append(f"share folder {n} holds {names}, not {want}")
    for root, dirs, _ in os.walk(folder):
        for d in dirs:
            if d.endswith((".new", ".ready", ".old")):
                problems.append(f"left over: {os.path.relpath(os.path.join(root, d), folder)}")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    work = fresh_folder(os.path.abspath(args.work))
    tool = Tool(args.duonel)
    earlier, now = os.urandom(3 << 20), os.urandom(2 << 20)
    failures = cases = 0
    for apart in (False, True):
        for i, moment in enumerate(MOMENTS):
            cases += 1
            label = f"killed after {moment.strip()!r} ({'three places' if apart else 'beside the file'})"
            folder = os.path.join(work, f"{'apart' if apart else 'beside'}-{i}")
            os.makedirs(folder)
            more = {}
            if apart:
                for p in PLACES:
                    os.makedirs(os.path.join(folder, p))
                more = dict(VESKSHAREFOLDERS=places_list(tool))
            with open(os.path.join(folder, NAME), "wb") as f:
                f.write(earlier)
            problems = []
            if tool.run(folder, operation("UPDATE", NAME, **more)).returncode != 0:
                problems.append("the first update (a split) failed")
            with open(os.path.join(folder, NAME), "wb") as f:
                f.write(now)
            ended = run_until(tool, folder, operation("UPDATE", NAME, **more), moment)
            if ended:
                problems.append(f"the update ended before the moment: {ended}")
            got = restore(tool, folder, apart)
            if got not in (sha256_of(earlier), sha256_of(now)):
                problems.append("after the kill no version restores" if got is None else "a restore gave other bytes")
            if tool.run(folder, operation("UPDATE", NAME, **more)).returncode != 0:
                problems.append("the next update failed")
            if (code := checked(tool, folder, apart)) != 0:
                problems.append(f"CHECK of what the next update left ends with {code}")
            problems += only_the_new_set(folder, apart)
            if restore(tool, folder, apart) != sha256_of(now):
                problems.append("after the next update the new version does not restore")
            failures += report(label, problems)
    print(f"{cases - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
