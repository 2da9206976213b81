#!/usr/bin/env python3
"""The built share tool ended every way a run can end, and handed things
that are not files.

  ending.py --duonel PATH --work DIR [--sanitized]        native
  ending.py --duonel Duonel.exe --work DIR --wine-run scripts/wine-run
                                                          through Wine

Natively, a split and a restore of a large file are interrupted by SIGINT,
SIGTERM and SIGHUP at several moments (while the file is split, while the
shares are verified, while a file is restored): the tool must end with
"\\tStopped: interrupted" and the exit code of the stage it was in. They are
also killed outright (SIGKILL) at the same moments. A log reader that goes
away (SIGPIPE) must not stop the work. After every run the folder is checked:
no temporary file, the original untouched, an existing file of the restored
name intact, no share folder a stopped split made, no share outside the
working folder. Then: a named pipe or a link to /dev/zero as the file to
protect (nothing may hang), a restore as another user over a file it may not
write (from a copy of the tool in a scratch folder that user can reach), and
a split under an address-space limit too small for a second thread (not
under the sanitizers, which reserve far more). And two runs on one set: while
a split works on it, a second protection, an update, a restore, a check and a
repair (by the variables and by the command line) are refused at once with
exit code 26; a killed run leaves no lock behind.

Through Wine the tool is stopped by a console Ctrl+C (Wine's form of SIGINT)
and killed at the same moments: its temporary files are marked to be deleted
when the process ends, so none may be left. Where a stop finds the pass's
staged files, they must be there under the temporary names the support
module knows, the names every check for leftovers looks for.
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tessaron_support import (OtherUser, Tool, Unreachable, copy_share_set, entries, fresh_folder,  # noqa: E402
                              is_temporary, left_in, make_share_set, operation, sha256, share_folder, shares_in,
                              temporaries)

NAME = "big.bin"
# The original's size, in MiB: large enough that every moment below comes
# while the tool still works on it. An emulated processor works on it many
# times more slowly, so the emulated build reaches the same moments with less
# (--size-mib).
SIZE_MIB = 192
STOPPED = "\tStopped: interrupted"


class Failure(Exception):
    pass


class Skipped(Exception):
    """A case this machine cannot run: the reason."""


def check(cond, what):
    if not cond:
        raise Failure(what)


def wait_until(done, seconds, step):
    """Polls done() every step seconds until it holds or seconds have passed."""
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        time.sleep(step)


def run_until(tool, cwd, op, target, trigger, then):
    """Starts the tool, reads its log until an entry starts with trigger, does
    then(process), and returns the exit code and every entry."""
    p = tool.start(cwd, operation(op, target))
    seen = []
    while True:
        line = p.stdout.readline()
        if not line:
            break
        seen.append(line[20:].rstrip(b"\n").decode("utf-8", "replace"))
        if seen[-1].startswith(trigger):
            then(p)
            break
    rest, _ = p.communicate(timeout=600)
    return p.returncode, seen + entries(rest)


class Case:
    def __init__(self, name, fn):
        self.name, self.fn = name, fn


def run(tool, cwd, op, target, timeout=600, **kw):
    p = tool.run(cwd, operation(op, target), timeout=timeout, **kw)
    return p.returncode, entries(p.stdout)


def make_cases(tool, work, original, shares, sanitized):
    cases = []
    digest = sha256(original)
    all_shares = ["F1", "F2", "F3", "S1", "S2", "S3"]

    def fresh(label, with_shares=False, existing=None):
        d = fresh_folder(os.path.join(work, label))
        if with_shares:
            copy_share_set(shares, d, NAME)
            if existing is not None:
                with open(os.path.join(d, NAME), "wb") as f:
                    f.write(existing)
        else:
            os.link(original, os.path.join(d, NAME))
        return d

    def common(d):
        check(not temporaries(d), f"temporary files left: {temporaries(d)}")
        beside = [e for e in os.listdir(os.path.dirname(d)) if is_temporary(e) or e.startswith("Vesk")]
        check(not beside, f"written outside the working folder: {beside}")

    # Where a run is when the trigger entry appears, and what a stop there
    # must leave.
    moments = [
        ("SPLIT", "\tReading the original file", 21, "while the file is split", []),
        ("SPLIT", "\tRead File Share 3 from disk successfully", 22, "while the shares are verified", all_shares),
        # The restore's pass starts right after the key pair's hashes are told.
        ("COMBINE", "\tEncrypted File's hash:", 23, "while the file is restored", None),
    ]
    signals = [("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]
    if tool.wine_run:
        # Wine hands a SIGINT to a Windows program as a console Ctrl+C.
        signals = signals[:1]
    existing = b"an older version of the file, which must survive"

    for op, trigger, code, where, left in moments:
        for signame, sig in signals + [("SIGKILL", signal.SIGKILL)]:
            label = f"{signame.lower()}-{op.lower()}-{code}"

            def case(op=op, trigger=trigger, code=code, left=left, sig=sig, label=label):
                restore = op == "COMBINE"
                d = fresh(label, with_shares=restore, existing=existing if restore else None)
                target = share_folder(2, NAME) if restore else NAME
                # A stop is taken at the pass's next chunk however early it
                # comes. Under Wine the signal comes once the pass is under
                # way: its staged files exist (so that a kill has something to
                # leave behind) and have had a moment to be marked for
                # deletion (a kill between a file's creation and its mark, one
                # system call, is the moment the README owns up to).
                staged = 1 if restore else 3  # the restored file, or the three file shares
                seen, there = [], []  # the staged files before the signal, and all that was there

                def kill(p):
                    if tool.wine_run:
                        if not left:
                            wait_until(lambda: len(temporaries(d)) >= staged or p.poll() is not None, 60, 0.02)
                            seen.extend(temporaries(d))
                            there.extend(left_in(d))
                        time.sleep(0.3)
                    os.killpg(p.pid, sig)
                rc, log = run_until(tool, d, op, target, trigger, kill)
                if tool.wine_run and not left:
                    # The names the tool gave its staged files are the ones
                    # the checks below look for.
                    check(len(seen) >= staged, f"{staged} staged files expected under temporary names, "
                          f"found {seen} among {there}")
                if sig == signal.SIGKILL:
                    check(rc in (-9, 137) or rc != 0, f"a killed run ended with {rc}")
                    if tool.wine_run:
                        # Files marked for deletion go when Wine's server has
                        # seen the process die, a moment after it did (longer
                        # under emulation): what counts is what stays.
                        wait_until(lambda: not temporaries(d), 20, 0.1)
                else:
                    check(rc == code, f"exit code {rc}, expected {code}; log ends {log[-2:]}")
                    check(log and log[-1] == STOPPED, f"last entry {log[-1:]!r}")
                    check(log.count(STOPPED) == 1, "more than one stop entry")
                common(d)
                if restore:
                    with open(os.path.join(d, NAME), "rb") as f:
                        check(f.read() == existing, "the existing file changed")
                    check(shares_in(d, NAME) == all_shares, "a share changed")
                else:
                    check(sha256(os.path.join(d, NAME)) == digest, "the original changed")
                    if sig != signal.SIGKILL:
                        check(shares_in(d, NAME) == left, f"shares left {shares_in(d, NAME)}, expected {left}")
                        if not left:
                            folders = [e for e in os.listdir(d) if e.startswith("Vesk")]
                            check(not folders, f"share folders a stopped split made are left: {folders}")
            cases.append(Case(f"{signame} {where}", case))

    busy = "\tAnother run is working on the shares of " + NAME

    def second_runs_refused():
        # While a split works on the set, every other run on it is refused at
        # once, however it is started, and changes nothing; the split then
        # ends as it would have alone. Natively the split is held (job
        # control) while the others try; through Wine its size keeps it at
        # work long enough.
        d = fresh("busy")
        others = [("SPLIT", NAME), ("UPDATE", NAME), ("COMBINE", share_folder(1, NAME)),
                  ("CHECK", share_folder(2, NAME)), ("REPAIR", share_folder(3, NAME))]
        tried = []

        def try_others(p):
            if not tool.wine_run:
                os.killpg(p.pid, signal.SIGSTOP)
            before = left_in(d)
            for op, target in others:
                rc, log = run(tool, d, op, target, timeout=120)
                tried.append((op, rc, log))
            line = subprocess.run(tool.argv() + ["check", share_folder(1, NAME)], cwd=d, env=tool.env({}),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            tried.append(("check (command line)", line.returncode, entries(line.stdout)))
            # (Through Wine the split goes on meanwhile: what changes is its.)
            check(tool.wine_run or left_in(d) == before, "a refused run changed the folder")
            if not tool.wine_run:
                os.killpg(p.pid, signal.SIGCONT)
        rc, log = run_until(tool, d, "SPLIT", NAME, "\tReading the original file", try_others)
        for op, code, said in tried:
            check(code == 26 and said == [busy], f"{op} beside a split: exit {code}, log {said}")
        check(rc == 0 and log[-1] == "\tGreat!", f"the split that was working ended with {rc}: {log[-2:]}")
        check(shares_in(d, NAME) == all_shares, f"shares {shares_in(d, NAME)}")
        common(d)
        # Its end lets the set go: the next run works on it.
        rc, log = run(tool, d, "CHECK", share_folder(1, NAME))
        check(rc == 0, f"a check after the split ended with {rc}: {log[-1:]}")
    cases.append(Case("a second run on a set another run works on is refused", second_runs_refused))

    def killed_run_holds_nothing():
        d = fresh("busy-killed")
        run_until(tool, d, "SPLIT", NAME, "\tReading the original file", lambda p: os.killpg(p.pid, signal.SIGKILL))
        # The system lets a killed run's lock go (through Wine once its server
        # has seen the process die): the next run is not refused as busy,
        # whatever else it finds.
        after = []
        wait_until(lambda: after.append(run(tool, d, "CHECK", share_folder(1, NAME), timeout=120)) or
                   after[-1][0] != 26, 20, 0.2)
        check(after[-1][0] != 26 and busy not in after[-1][1], f"the killed run's lock stayed: {after[-1]}")
    cases.append(Case("a killed run leaves no lock behind", killed_run_holds_nothing))

    if tool.wine_run:
        return cases

    def reader_goes_away():
        d = fresh("sigpipe")
        p = tool.start(d, operation("SPLIT", NAME))
        for _ in range(2):
            p.stdout.readline()
        p.stdout.close()  # the reader goes away, as `| head -2` does
        p.wait(timeout=600)
        check(p.returncode == 0, f"the split ended with {p.returncode} when its log reader went away")
        os.rename(os.path.join(d, NAME), os.path.join(d, "original"))
        rc, log = run(tool, d, "COMBINE", share_folder(3, NAME))
        check(rc == 0 and sha256(os.path.join(d, NAME)) == digest, "the shares made without a log reader do not restore")
        common(d)
    cases.append(Case("SIGPIPE: the log's reader goes away", reader_goes_away))

    def not_a_file(make, reason):
        def case():
            d = os.path.join(work, "not-a-file")
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            make(os.path.join(d, "item"))
            rc, log = run(tool, d, "SPLIT", "item", timeout=60)
            check(rc == 21, f"exit code {rc}")
            check(log[-1] == "\tReadFile failure:  not a regular file: it is " + reason, f"last entry {log[-1:]!r}")
            common(d)
        return case
    cases.append(Case("a named pipe to protect", not_a_file(os.mkfifo, "a named pipe")))
    cases.append(Case("a link to /dev/zero to protect", not_a_file(lambda p: os.symlink("/dev/zero", p), "a device")))

    def another_user():
        # Run from a copy of the tool in a scratch folder the user can reach,
        # wherever the build is.
        try:
            other = OtherUser(tool)
        except Unreachable as e:
            raise Skipped(str(e)) from None
        with other:
            d = other.folder("another-user", 0o777)
            copy_share_set(shares, d, NAME)
            with open(os.path.join(d, NAME), "wb") as f:
                f.write(existing)
            os.chmod(os.path.join(d, NAME), 0o644)  # root's, not writable by the user
            p = other.run(d, operation("COMBINE", share_folder(1, NAME)))
            rc, log = p.returncode, entries(p.stdout)
            check(rc == 23, f"exit code {rc}; log ends {log[-2:]}")
            check(log[-1].startswith("\tWriteFile failure:  "), f"last entry {log[-1:]!r}")
            with open(os.path.join(d, NAME), "rb") as f:
                check(f.read() == existing, "the file the user may not write was replaced")
            common(d)
    if os.geteuid() == 0:
        cases.append(Case("a restore over a file the user may not write", another_user))

    def few_threads():
        # 16 MiB: room for the tool and its buffers (about 15 MiB here), not
        # for a second thread's stack (8 MiB more); 24 MiB: room for one
        # more thread, not for all. The buffers are made before the threads
        # start, so a thread that cannot start leaves its work to the pass's
        # own, whichever threads did.
        for mib in (16, 24):
            limit = mib << 20
            d = fresh(f"threads-{mib}")
            rc, log = run(tool, d, "SPLIT", NAME,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            check(rc == 0, f"{mib} MiB: exit code {rc}; log ends {log[-2:]}")
            os.rename(os.path.join(d, NAME), os.path.join(d, "original"))
            rc, log = run(tool, d, "COMBINE", share_folder(1, NAME),
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            check(rc == 0 and sha256(os.path.join(d, NAME)) == digest, f"{mib} MiB: restore under the limit: exit {rc}")
    if not sanitized:
        cases.append(Case("too little memory for every thread", few_threads))
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--wine-run")
    ap.add_argument("--sanitized", action="store_true")
    ap.add_argument("--size-mib", type=int, default=SIZE_MIB)
    args = ap.parse_args()
    work = fresh_folder(os.path.abspath(args.work))
    if args.wine_run:
        tool = Tool.under_wine(args.duonel, args.wine_run, os.path.join(work, "wineprefix"))
    else:
        tool = Tool(args.duonel)

    original = os.path.join(work, NAME)
    with open(original, "wb") as f:
        for _ in range(args.size_mib):
            f.write(os.urandom(1 << 20))
    shares = fresh_folder(os.path.join(work, "shares"))
    rc, log = make_share_set(tool, shares, NAME, source=original)
    if rc != 0:
        print("ending: the split that makes the shares failed:", rc, log[-1:])
        return 1

    failures = skipped = 0
    cases = make_cases(tool, work, original, shares, args.sanitized)
    for case in cases:
        start = time.monotonic()
        try:
            case.fn()
            print(f"ok     {case.name} ({time.monotonic() - start:.1f} s)")
        except Skipped as e:
            skipped += 1
            print(f"skip   {case.name}: {e}")
        except (Failure, subprocess.TimeoutExpired) as e:
            failures += 1
            print(f"FAILED {case.name}: {e}")
    tool.stop()
    print(f"{len(cases) - failures - skipped} passed, {failures} failed, {skipped} skipped")
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
