#!/usr/bin/env python3
"""Whole-program runs of the share tool: environment in, log and exit code out.

    e2e.py native  --tool PATH                 the native build
    e2e.py windows --tool PATH --wine-run CMD  the Windows build under Wine
    e2e.py cross   --native PATH --tool PATH --wine-run CMD
                                               shares made on one platform restore on the other

Cases run in parallel, each in a scratch folder of its own; a failure names
the case and shows the tool's output.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shlex
import subprocess
import sys
import tempfile

HEADER = re.compile(rb"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d $")


class Runner:
    def __init__(self, tool, wine_run=None):
        self.tool = os.path.abspath(tool)
        self.prefix = shlex.split(wine_run) if wine_run else []

    def run(self, cwd, operation=None, target=None):
        env = {k: v for k, v in os.environ.items() if k not in ("VESKOPERATION", "VESKFILELIST")}
        if operation is not None:
            env["VESKOPERATION"] = operation
        if target is not None:
            env["VESKFILELIST"] = target
        p = subprocess.run(self.prefix + [self.tool], cwd=cwd, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=600)
        return p.returncode, p.stdout


def entries(out):
    """The messages of the log, each checked for its 20-character header."""
    result = []
    lines = out.split(b"\n")
    assert lines[-1] == b"", "output must end with a line feed"
    i = 0
    while i < len(lines) - 1:
        line = lines[i]
        assert HEADER.match(line[:20]), f"bad header in {line!r}"
        message = line[20:]
        if message == b"":  # a label that begins with a line feed continues on the next line
            i += 1
            message = b"\n" + lines[i]
        result.append(message.decode("utf-8"))
        i += 1
    return result


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Failure(Exception):
    pass


def check(cond, what, out=b""):
    if not cond:
        raise Failure(what + ("\n--- tool output ---\n" + out.decode("utf-8", "replace") if out else ""))


def no_dots(name):
    return name.replace(".", "_")


def make_file(folder, name, size):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(os.urandom(size))
    return sha(path)


def case_missing_inputs(r, d):
    for op, target in ((None, None), ("", "a.txt"), ("SPLIT", ""), ("COMBINE", None)):
        code, out = r.run(d, op, target)
        check(code == 2 and out == b"", f"{op!r}/{target!r}: want exit 2 and no output, got {code}", out)


def case_other_operation(r, d):
    make_file(d, "a.txt", 10)
    code, out = r.run(d, "split", "a.txt")
    check(code == 0 and out == b"", f"lower-case operation: want 0 and no output, got {code}", out)
    check(os.listdir(d) == ["a.txt"], "nothing may be created")


def split_and_restore(split, combine, d, name, size):
    digest = make_file(d, name, size)
    code, out = split.run(d, "SPLIT", name)
    log = entries(out)
    check(code == 0, f"split exit {code}", out)
    check(len(log) == 28 + 78, f"split wrote {len(log)} entries", out)
    check(log[-1] == "\tGreat!" and log[-2].startswith("\tSuccessfully verified all combinations"), "split end", out)
    folders = [f"Vesk{n}_{no_dots(name)}" for n in (1, 2, 3)]
    for n, folder in enumerate(folders, 1):
        check(sorted(os.listdir(os.path.join(d, folder))) == sorted([f"F{n}10_{name}", f"S{n}10_{name}"]),
              f"contents of {folder}")
    os.rename(os.path.join(d, name), os.path.join(d, name + ".orig"))
    code, out = combine.run(d, "COMBINE", folders[1])
    log = entries(out)
    check(code == 0, f"combine exit {code}", out)
    check(len(log) == 16 and log[-2] == f"\tRe-created the original file successfully: {name}", "combine log", out)
    check(sha(os.path.join(d, name)) == digest, "restored file differs")


def case_split_and_restore(r, d):
    split_and_restore(r, r, d, "report.final.pdf", 700_000)


def case_name_outside_ascii(r, d):
    split_and_restore(r, r, d, "Übersicht 日本.txt", 1000)


def case_folder_exists(r, d):
    make_file(d, "a.txt", 10)
    os.mkdir(os.path.join(d, "Vesk1_a_txt"))
    code, out = r.run(d, "SPLIT", "a.txt")
    log = entries(out)
    check(code == 20 and len(log) == 1 and log[0].startswith("\tFolder creation failure:  "), f"exit {code}", out)


def case_file_missing(r, d):
    code, out = r.run(d, "SPLIT", "missing.txt")
    log = entries(out)
    check(code == 21 and log[-2] == "\tReading the original file missing.txt"
          and log[-1].startswith("\tReadFile failure:  "), f"exit {code}", out)


def case_nothing_to_restore(r, d):
    code, out = r.run(d, "COMBINE", "Vesk1_gone_txt")
    log = entries(out)
    check(code == 23 and log[-1] == "\tAt Least Two Key Shares are required to re-generate original file",
          f"exit {code}", out)


NATIVE = [case_missing_inputs, case_other_operation, case_split_and_restore, case_name_outside_ascii,
          case_folder_exists, case_file_missing, case_nothing_to_restore]
WINDOWS = [case_missing_inputs, case_name_outside_ascii, case_folder_exists, case_nothing_to_restore]


def run_cases(cases):
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tessaron-e2e-") as root:
        def one(case):
            d = os.path.join(root, case.__name__)
            os.mkdir(d)
            try:
                case(d)
                return case.__name__, None
            except (Failure, AssertionError) as e:
                return case.__name__, str(e)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for name, error in pool.map(one, cases):
                print(f"{'ok  ' if error is None else 'FAIL'} {name}")
                if error:
                    print("     " + error.replace("\n", "\n     "))
                    failures += 1
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["native", "windows", "cross"])
    ap.add_argument("--tool", required=True)
    ap.add_argument("--wine-run")
    ap.add_argument("--native")
    a = ap.parse_args()
    tool = Runner(a.tool, a.wine_run)
    if a.mode == "native":
        cases = [lambda d, c=c: c(tool, d) for c in NATIVE]
        names = NATIVE
    elif a.mode == "windows":
        cases = [lambda d, c=c: c(tool, d) for c in WINDOWS]
        names = WINDOWS
    else:
        if not a.native or not os.path.exists(a.native):
            print(f"the native share tool is needed for the cross-platform runs: {a.native} (build the linux preset)")
            return 1
        native = Runner(a.native)

        def windows_split_native_restore(d):
            split_and_restore(tool, native, d, "from windows.bin", 300_000)

        def native_split_windows_restore(d):
            split_and_restore(native, tool, d, "from linux.bin", 300_000)
        cases = [windows_split_native_restore, native_split_windows_restore]
        names = cases
    for c, n in zip(cases, names):
        c.__name__ = n.__name__
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
