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
write, and a split under an address-space limit too small for a second
thread (not under the sanitizers, which reserve far more).

Through Wine the tool is stopped by a console Ctrl+C (Wine's form of SIGINT)
and killed at the same moments: its temporary files are marked to be deleted
when the process ends, so none may be left.
"""
import argparse
import hashlib
import os
import pwd
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import time

NAME = "big.bin"
SUFFIX = "big_bin"
SIZE = 192 << 20
TEMPORARY = re.compile(r"\.part-")
STOPPED = "\tStopped: interrupted"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def sha(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while True:
            b = f.read(1 << 20)
            if not b:
                return h.hexdigest()
            h.update(b)


def wait_until(done, seconds, step):
    """Polls done() every step seconds until it holds or seconds have passed."""
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        time.sleep(step)


def temporaries(root):
    out = []
    for dirpath, dirnames, filenames in os.walk(root):
        out += [os.path.join(dirpath, n) for n in filenames + dirnames if TEMPORARY.search(n)]
    return out


def share_files(root):
    out = []
    for n in (1, 2, 3):
        folder = os.path.join(root, f"Vesk{n}_{SUFFIX}")
        for kind in ("F", "S"):
            if os.path.isfile(os.path.join(folder, f"{kind}{n}10_{NAME}")):
                out.append(f"{kind}{n}")
    return sorted(out)


class Tool:
    def __init__(self, args):
        self.duonel = os.path.abspath(args.duonel)
        self.wine_run = os.path.abspath(args.wine_run) if args.wine_run else None
        self.prefix = os.path.join(os.path.abspath(args.work), "wineprefix") if self.wine_run else None

    def argv(self):
        if self.wine_run:
            return [self.wine_run, "--prefix", self.prefix, self.duonel]
        return [self.duonel]

    def env(self, operation, target, extra=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("VESK")}
        env.update(VESKOPERATION=operation, VESKFILELIST=target)
        env.update(extra or {})
        return env

    def start(self, cwd, operation, target, **kw):
        # A process group of its own, so that a signal reaches the tool and
        # not only a wrapper that started it (Wine's).
        return subprocess.Popen(self.argv(), cwd=cwd, env=self.env(operation, target), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True, **kw)

    def run(self, cwd, operation, target, timeout=600, **kw):
        p = subprocess.run(self.argv(), cwd=cwd, env=self.env(operation, target), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout, **kw)
        return p.returncode, entries(p.stdout)

    def stop_server(self):
        if self.wine_run:
            subprocess.run([self.wine_run, "--prefix", self.prefix, "--stop"], check=False)


def entries(out):
    return [line[20:].decode("utf-8", "replace") for line in out.split(b"\n") if line]


def run_until(tool, cwd, operation, target, trigger, then):
    """Starts the tool, reads its log until an entry starts with trigger, does
    then(process), and returns the exit code and every entry."""
    p = tool.start(cwd, operation, target)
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


def make_cases(tool, work, original, shares, sanitized):
    cases = []
    digest = sha(original)

    def fresh(label, with_shares=False, existing=None):
        d = os.path.join(work, label)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        if with_shares:
            for n in (1, 2, 3):
                shutil.copytree(os.path.join(shares, f"Vesk{n}_{SUFFIX}"), os.path.join(d, f"Vesk{n}_{SUFFIX}"))
            if existing is not None:
                with open(os.path.join(d, NAME), "wb") as f:
                    f.write(existing)
        else:
            os.link(original, os.path.join(d, NAME))
        return d

    def common(d):
        check(not temporaries(d), f"temporary files left: {temporaries(d)}")
        beside = [e for e in os.listdir(os.path.dirname(d)) if TEMPORARY.search(e) or e.startswith("Vesk")]
        check(not beside, f"written outside the working folder: {beside}")

    # Where a run is when the trigger entry appears, and what a stop there
    # must leave.
    moments = [
        ("SPLIT", "\tReading the original file", 21, "while the file is split", []),
        ("SPLIT", "\tRead File Share 3 from disk successfully", 22, "while the shares are verified",
         ["F1", "F2", "F3", "S1", "S2", "S3"]),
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
                target = f"Vesk2_{SUFFIX}" if restore else NAME
                # A stop is taken at the pass's next chunk however early it
                # comes. Under Wine the signal comes once the pass is under
                # way: its staged files exist (so that a kill has something to
                # leave behind) and have had a moment to be marked for
                # deletion (a kill between a file's creation and its mark, one
                # system call, is the moment the README owns up to).
                def kill(p):
                    if tool.wine_run:
                        if not left:
                            staged = 1 if restore else 3  # the restored file, or the three file shares
                            wait_until(lambda: len(temporaries(d)) >= staged or p.poll() is not None, 60, 0.02)
                        time.sleep(0.3)
                    os.killpg(p.pid, sig)
                rc, log = run_until(tool, d, op, target, trigger, kill)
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
                    check(share_files(d) == ["F1", "F2", "F3", "S1", "S2", "S3"], "a share changed")
                else:
                    check(sha(os.path.join(d, NAME)) == digest, "the original changed")
                    if sig != signal.SIGKILL:
                        check(share_files(d) == left, f"shares left {share_files(d)}, expected {left}")
                        if not left:
                            folders = [e for e in os.listdir(d) if e.startswith("Vesk")]
                            check(not folders, f"share folders a stopped split made are left: {folders}")
            cases.append(Case(f"{signame} {where}", case))

    if tool.wine_run:
        return cases

    def reader_goes_away():
        d = fresh("sigpipe")
        p = tool.start(d, "SPLIT", NAME)
        for _ in range(2):
            p.stdout.readline()
        p.stdout.close()  # the reader goes away, as `| head -2` does
        p.wait(timeout=600)
        check(p.returncode == 0, f"the split ended with {p.returncode} when its log reader went away")
        os.rename(os.path.join(d, NAME), os.path.join(d, "original"))
        rc, log = tool.run(d, "COMBINE", f"Vesk3_{SUFFIX}")
        check(rc == 0 and sha(os.path.join(d, NAME)) == digest, "the shares made without a log reader do not restore")
        common(d)
    cases.append(Case("SIGPIPE: the log's reader goes away", reader_goes_away))

    def not_a_file(make, reason):
        def case():
            d = os.path.join(work, "not-a-file")
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            make(os.path.join(d, "item"))
            rc, log = tool.run(d, "SPLIT", "item", timeout=60)
            check(rc == 21, f"exit code {rc}")
            check(log[-1] == "\tReadFile failure:  not a regular file: it is " + reason, f"last entry {log[-1:]!r}")
            common(d)
        return case
    cases.append(Case("a named pipe to protect", not_a_file(os.mkfifo, "a named pipe")))
    cases.append(Case("a link to /dev/zero to protect", not_a_file(lambda p: os.symlink("/dev/zero", p), "a device")))

    def another_user():
        d = fresh("another-user", with_shares=True)
        os.chmod(d, 0o777)
        with open(os.path.join(d, NAME), "wb") as f:
            f.write(existing)
        os.chmod(os.path.join(d, NAME), 0o644)  # root's, not writable by the user
        nobody = pwd.getpwnam("nobody")
        rc, log = tool.run(d, "COMBINE", f"Vesk1_{SUFFIX}",
                           preexec_fn=lambda: (os.setgroups([]), os.setgid(nobody.pw_gid), os.setuid(nobody.pw_uid)))
        check(rc == 23, f"exit code {rc}; log ends {log[-2:]}")
        check(log[-1].startswith("\tWriteFile failure:  "), f"last entry {log[-1:]!r}")
        with open(os.path.join(d, NAME), "rb") as f:
            check(f.read() == existing, "the file the user may not write was replaced")
        common(d)
    if os.geteuid() == 0:
        cases.append(Case("a restore over a file the user may not write", another_user))

    def no_second_thread():
        d = fresh("one-thread")
        # Room for the tool and its buffers (about 11 MiB here), not for a
        # second thread's stack (8 MiB more).
        limit = 14 << 20
        rc, log = tool.run(d, "SPLIT", NAME,
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        check(rc == 0, f"exit code {rc}; log ends {log[-2:]}")
        os.rename(os.path.join(d, NAME), os.path.join(d, "original"))
        rc, log = tool.run(d, "COMBINE", f"Vesk1_{SUFFIX}",
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        check(rc == 0 and sha(os.path.join(d, NAME)) == digest, f"restore under the limit: exit {rc}")
    if not sanitized:
        cases.append(Case("too little memory for a second thread", no_second_thread))
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--wine-run")
    ap.add_argument("--sanitized", action="store_true")
    args = ap.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    tool = Tool(args)

    original = os.path.join(work, NAME)
    with open(original, "wb") as f:
        for _ in range(SIZE >> 20):
            f.write(os.urandom(1 << 20))
    shares = os.path.join(work, "shares")
    os.makedirs(shares)
    os.link(original, os.path.join(shares, NAME))
    rc, log = tool.run(shares, "SPLIT", NAME)
    if rc != 0:
        print("ending: the split that makes the shares failed:", rc, log[-1:])
        return 1

    failures = 0
    cases = make_cases(tool, work, original, shares, args.sanitized)
    for case in cases:
        start = time.monotonic()
        try:
            case.fn()
            print(f"ok     {case.name} ({time.monotonic() - start:.1f} s)")
        except (Failure, subprocess.TimeoutExpired) as e:
            failures += 1
            print(f"FAILED {case.name}: {e}")
    tool.stop_server()
    print(f"{len(cases) - failures} passed, {failures} failed")
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
