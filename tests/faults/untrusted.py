#!/usr/bin/env python3
"""The built share tool handed what it must not trust, as a careless or
hostile caller would hand it (native):

- VESKPROGRESS naming anything but a pipe handed down for writing: a standard
  stream, a regular file, the read end of a pipe, the tool's own descriptors,
  text that is no number. The tool must ignore it: the log is exactly as
  without the variable, the file unchanged. A real pipe gets the reports, and
  its flags, which the parent shares, stay as they were.
- Shares that exist but that the user may not read: CHECK names the system's
  reason for each, rather than call the share missing (as root, run as
  nobody from a copy of the tool in a scratch folder nobody can reach,
  wherever the build is; skipped, with the reason, where there is none).

  untrusted.py --duonel PATH --work DIR
"""
import argparse
import fcntl
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tessaron_support import (OtherUser, Tool, Unreachable, fresh_folder, make_share_set, operation,  # noqa: E402
                              share_folder, share_paths)

HASH = re.compile(rb"[0-9a-f]{64}")


class Failure(Exception):
    pass


class Skipped(Exception):
    """A case this machine cannot run: the reason."""


def check(cond, what):
    if not cond:
        raise Failure(what)


def run(tool, cwd, op, target, extra=None, **kw):
    p = tool.run(cwd, operation(op, target, **(extra or {})), timeout=300, **kw)
    return p.returncode, p.stdout


def messages(out):
    """The log without its headers, hashes masked (each split draws its own
    key, so its encrypted file's hash differs)."""
    return [HASH.sub(b"<hash>", line[20:]).decode("utf-8", "replace") for line in out.split(b"\n") if line]


def fresh(work, name):
    d = fresh_folder(os.path.join(work, name))
    with open(os.path.join(d, "a.bin"), "wb") as f:
        f.write(os.urandom(300_000))
    return d


def progress_channels(tool, work):
    rc, out = run(tool, fresh(work, "no-channel"), "SPLIT", "a.bin")
    check(rc == 0, f"the split without a channel: exit {rc}")
    plain = messages(out)

    def ignored(label, value, pass_fds=()):
        d = fresh(work, "channel-" + label)
        rc, out = run(tool, d, "SPLIT", "a.bin", {"VESKPROGRESS": value}, pass_fds=pass_fds)
        check(rc == 0, f"{label}: exit {rc}")
        check(messages(out) == plain, f"{label}: the log differs from a run without the channel: {messages(out)[-3:]}")

    for label, value in [("standard input", "0"), ("standard output", "1"), ("standard error", "2"),
                         ("the tool's first own descriptor", "3"), ("its second", "4"), ("not a number", "3x"),
                         ("negative", "-1"), ("not open", "999")]:
        ignored(label, value)

    path = os.path.join(work, "parents-file")
    with open(path, "wb") as f:
        f.write(b"the parent's own file\n")
    fd = os.open(path, os.O_WRONLY | os.O_APPEND)
    try:
        ignored("a regular file", str(fd), (fd,))
        check(fcntl.fcntl(fd, fcntl.F_GETFL) & os.O_NONBLOCK == 0, "the file's flags were changed")
    finally:
        os.close(fd)
    with open(path, "rb") as f:
        check(f.read() == b"the parent's own file\n", "reports were written into the parent's file")

    r, w = os.pipe()
    try:
        ignored("the read end of a pipe", str(r), (r,))
    finally:
        os.close(r)
        os.close(w)

    # A pipe for writing: it gets the reports, ending with 1000, and the
    # parent finds its end of the pipe as it left it (blocking).
    r, w = os.pipe()
    d = fresh(work, "channel-a-pipe")
    rc, out = run(tool, d, "SPLIT", "a.bin", {"VESKPROGRESS": str(w)}, pass_fds=(w,))
    check(rc == 0, f"a pipe: exit {rc}")
    check(messages(out) == plain, "a pipe: the log differs from a run without the channel")
    check(fcntl.fcntl(w, fcntl.F_GETFL) & os.O_NONBLOCK == 0, "the pipe the parent shares was made non-blocking")
    os.close(w)
    with os.fdopen(r, "rb") as f:
        reports = f.read().split(b"\n")
    check(reports[-2:] == [b"1000", b""], f"the reports end with {reports[-3:]}")


def unreadable_shares(tool, work):
    # Run from a copy of the tool in a scratch folder the user can reach,
    # wherever the build is.
    try:
        other = OtherUser(tool)
    except Unreachable as e:
        raise Skipped(str(e)) from None
    with other:
        d = fresh(other.root, "another-user")
        rc, _ = make_share_set(tool, d, "a.bin")
        check(rc == 0, f"the split: exit {rc}")
        os.chmod(d, 0o755)
        shares = share_paths("a.bin")
        os.chmod(os.path.join(d, shares["S1"]), 0o600)
        os.chmod(os.path.join(d, shares["F3"]), 0o600)
        out = other.run(d, operation("CHECK", share_folder(2, "a.bin")), timeout=300)
    rc, log = out.returncode, messages(out.stdout)
    check(rc == 24, f"exit {rc}; log ends {log[-3:]}")
    reason = os.strerror(13)
    check(f"\tKey Share 1 cannot be read ({reason}): Vesk1_a_bin/S110_a.bin" in log, f"key share 1: {log[-7:]}")
    check(f"\tFile Share 3 cannot be read ({reason}): Vesk3_a_bin/F310_a.bin" in log, f"file share 3: {log[-7:]}")
    check(log[-1] == "\tThe file can still be restored, but Key Share 1 and File Share 3 are damaged or missing: "
          "restore it and protect it again", f"last entry {log[-1:]}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    tool = Tool(args.duonel)
    work = fresh_folder(os.path.abspath(args.work))
    cases = [("the progress channel", progress_channels)]
    if os.geteuid() == 0:
        cases.append(("shares another user may not read", unreadable_shares))
    failed = 0
    for name, case in cases:
        try:
            case(tool, work)
            print(f"ok   {name}")
        except Skipped as e:
            print(f"skip {name}: {e}")
        except Failure as e:
            failed += 1
            print(f"FAIL {name}: {e}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
