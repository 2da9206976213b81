#!/usr/bin/env python3
"""Whole runs of the share tool started with arguments, each against the
same run started with the variables on the same share set: the same exit
code, the same entries (the random key's hashes aside), the same files left
in the same folders. Then every usage error, help and version, the run
without arguments, and the progress line under a pseudo-terminal.

    command_line.py TOOL

Every case works in a scratch folder of its own; the runs of a table start
together, since the variable-driven ones pause between their stages.
"""
import concurrent.futures
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from tessaron_support import Tool, entries, flip_byte, left_in, operation, sha256  # noqa: E402

NAME = "report.pdf"
ODD = "my report - v2.pdf"
HASHES = re.compile(r"[0-9a-f]{32,}")
PROGRESS = re.compile(r"\r *\d+%  +\d+\.\d of \d+\.\d MB(  +\d+\.\d MB/s  \d+:\d\d left)?")

failures = []


def fail(case, what):
    failures.append(f"{case}: {what}")


def masked(out):
    """The entries of a log, without the headers and with the hashes of the
    run's random key and its encryption made one placeholder."""
    return [HASHES.sub("{hash}", e) for e in entries(out)]


def start(tool, cwd, args=None, variables=None, **kw):
    """The tool with arguments (none: with the variables), to its end."""
    argv = tool.argv() + (args or [])
    return subprocess.run(argv, cwd=cwd, env=tool.env(variables or {}), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=600, **kw)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ------------------------------------------------------------------- layouts

ORIGINAL = os.urandom(300_000) + b"the end"
CHANGED = os.urandom(200_000) + b"as it is now"


def with_files(root):
    """docs/ holds the file under its plain name, an odd name and a name
    that begins with a dash; usb1..3 are empty places."""
    for name in (NAME, ODD, "-draft.pdf"):
        write(os.path.join(root, "docs", name), ORIGINAL)
    for n in (1, 2, 3):
        os.makedirs(os.path.join(root, f"usb{n}"))


def with_share_set(tool, template):
    """A share set of docs/report.pdf made once by the variables, the file
    itself gone, for the restores, checks and repairs to start from."""
    with_files(template)
    p = start(tool, os.path.join(template, "docs"), variables=operation("SPLIT", NAME))
    if p.returncode != 0:
        raise SystemExit(f"the share set could not be made: {p.returncode}\n{p.stdout.decode(errors='replace')}")
    os.remove(os.path.join(template, "docs", NAME))


def damage(root, path):
    flip_byte(os.path.join(root, path), 100)


def move(root, source, target):
    os.makedirs(os.path.dirname(os.path.join(root, target)), exist_ok=True)
    shutil.move(os.path.join(root, source), os.path.join(root, target))


def remove(root, path):
    shutil.rmtree(os.path.join(root, path))


# ---------------------------------------------------------- the runs compared

# (name, prepare the tree, shell's folder, arguments, folder and variables of
#  the run they stand for, exit code). In arguments and variables, {root} is
# the case's tree, as the tool sees it from the shell.
PROTECT = [
    ("protect in the shell's folder", None, "docs", ["protect", NAME], "docs", {"VESKOPERATION": "SPLIT", "VESKFILELIST": NAME}, 0),
    ("protect a file in another folder", None, ".", ["protect", f"docs/{NAME}"], "docs",
     {"VESKOPERATION": "SPLIT", "VESKFILELIST": NAME}, 0),
    ("protect by an absolute path", None, "usb1", ["protect", f"{{root}}/docs/{NAME}"], "docs",
     {"VESKOPERATION": "SPLIT", "VESKFILELIST": NAME}, 0),
    ("protect a name with blanks and dashes", None, ".", ["protect", f"./docs/{ODD}"], "docs",
     {"VESKOPERATION": "SPLIT", "VESKFILELIST": ODD}, 0),
    ("protect a name that begins with a dash", None, "docs", ["protect", "--", "-draft.pdf"], "docs",
     {"VESKOPERATION": "SPLIT", "VESKFILELIST": "-draft.pdf"}, 0),
    ("protect to three places typed from the shell", None, ".", ["protect", f"docs/{NAME}", "--to", "usb1", "usb2", "usb3"],
     "docs", {"VESKOPERATION": "SPLIT", "VESKFILELIST": NAME, "VESKSHAREFOLDERS": "{root}/usb1:{root}/usb2:{root}/usb3"}, 0),
    ("protect to three places, one of them missing", None, "docs", ["protect", NAME, "--to", "../usb1", "../usb2", "../nowhere"],
     "docs", {"VESKOPERATION": "SPLIT", "VESKFILELIST": NAME, "VESKSHAREFOLDERS": "../usb1:../usb2:../nowhere"}, 20),
    ("protect a file that is not there", None, ".", ["protect", "docs/absent.pdf", "--no-pause"], "docs",
     {"VESKOPERATION": "SPLIT", "VESKFILELIST": "absent.pdf"}, None),
]

SHARED = [
    ("restore from the shell's folder", None, ".", ["restore", "docs/Vesk2_report_pdf"], "docs",
     {"VESKOPERATION": "COMBINE", "VESKFILELIST": "Vesk2_report_pdf"}, 0),
    ("restore a share folder typed with a slash at its end", lambda r: remove(r, "docs/Vesk1_report_pdf"), "docs",
     ["restore", "Vesk3_report_pdf/"], "docs", {"VESKOPERATION": "COMBINE", "VESKFILELIST": "Vesk3_report_pdf"}, 0),
    ("restore with a share folder kept elsewhere",
     lambda r: (move(r, "docs/Vesk2_report_pdf", "usb2/Vesk2_report_pdf"), remove(r, "docs/Vesk3_report_pdf")), "usb1",
     ["restore", "../docs/Vesk1_report_pdf", "--with", "../usb2/Vesk2_report_pdf"], "docs",
     {"VESKOPERATION": "COMBINE", "VESKFILELIST": "Vesk1_report_pdf", "VESKSHAREFOLDERS": "{root}/usb1/../usb2/Vesk2_report_pdf"}, 0),
    ("restore from one share folder alone", lambda r: (remove(r, "docs/Vesk1_report_pdf"), remove(r, "docs/Vesk3_report_pdf")),
     ".", ["restore", "{root}/docs/Vesk2_report_pdf", "--no-pause"], "docs",
     {"VESKOPERATION": "COMBINE", "VESKFILELIST": "Vesk2_report_pdf"}, 23),
    ("check an intact set", None, ".", ["check", "docs/Vesk3_report_pdf"], "docs",
     {"VESKOPERATION": "CHECK", "VESKFILELIST": "Vesk3_report_pdf"}, 0),
    ("check a damaged share", lambda r: damage(r, "docs/Vesk2_report_pdf/F210_report.pdf"), "docs",
     ["check", "Vesk1_report_pdf"], "docs", {"VESKOPERATION": "CHECK", "VESKFILELIST": "Vesk1_report_pdf"}, 24),
    ("check with a share folder kept elsewhere", lambda r: move(r, "docs/Vesk3_report_pdf", "usb3/Vesk3_report_pdf"), "usb3",
     ["check", "{root}/docs/Vesk1_report_pdf", "--with", "Vesk3_report_pdf"], "docs",
     {"VESKOPERATION": "CHECK", "VESKFILELIST": "Vesk1_report_pdf", "VESKSHAREFOLDERS": "{root}/usb3/Vesk3_report_pdf"}, 0),
    ("check a set that cannot restore", lambda r: (remove(r, "docs/Vesk1_report_pdf"), remove(r, "docs/Vesk3_report_pdf")), ".",
     ["check", "docs/Vesk2_report_pdf"], "docs", {"VESKOPERATION": "CHECK", "VESKFILELIST": "Vesk2_report_pdf"}, 23),
    ("repair a lost share folder", lambda r: remove(r, "docs/Vesk1_report_pdf"), ".", ["repair", "docs/Vesk2_report_pdf"], "docs",
     {"VESKOPERATION": "REPAIR", "VESKFILELIST": "Vesk2_report_pdf"}, 0),
    ("repair a damaged share", lambda r: damage(r, "docs/Vesk3_report_pdf/S310_report.pdf"), "docs",
     ["repair", "Vesk3_report_pdf"], "docs", {"VESKOPERATION": "REPAIR", "VESKFILELIST": "Vesk3_report_pdf"}, 0),
    ("update over the earlier set", lambda r: write(os.path.join(r, "docs", NAME), CHANGED), ".",
     ["update", f"docs/{NAME}"], "docs", {"VESKOPERATION": "UPDATE", "VESKFILELIST": NAME}, 0),
    ("protect --replace over the earlier set", lambda r: write(os.path.join(r, "docs", NAME), CHANGED), "docs",
     ["protect", NAME, "--replace"], "docs", {"VESKOPERATION": "UPDATE", "VESKFILELIST": NAME}, 0),
    ("restore into a chosen folder", None, ".", ["restore", "docs/Vesk2_report_pdf", "--to", "usb1"], "docs",
     {"VESKOPERATION": "COMBINE", "VESKFILELIST": "Vesk2_report_pdf", "VESKRESTORETO": "{root}/usb1"}, 0),
]


def compared(tool, work, template, case):
    """Runs one case both ways, each in a tree of its own made alike."""
    name, prepare, shell, args, folder, variables, code = case
    trees = {}
    for way in ("arguments", "variables"):
        root = os.path.join(work, re.sub(r"\W+", "-", name), way)
        if template:
            shutil.copytree(template, root)
        else:
            with_files(root)
        if prepare:
            prepare(root)
        trees[way] = root
    filled = lambda text, way: text.replace("{root}", trees[way])  # noqa: E731
    by_args = start(tool, os.path.join(trees["arguments"], shell), args=[filled(a, "arguments") for a in args])
    by_vars = start(tool, os.path.join(trees["variables"], folder),
                    variables={k: filled(v, "variables") for k, v in variables.items()})
    return name, code, trees, by_args, by_vars


def judge(name, code, trees, by_args, by_vars):
    if code is not None and by_args.returncode != code:
        fail(name, f"exit code {by_args.returncode}, not {code}:\n{by_args.stdout.decode(errors='replace')}"
                   f"{by_args.stderr.decode(errors='replace')}")
    if by_args.returncode != by_vars.returncode:
        fail(name, f"exit code {by_args.returncode} by the arguments, {by_vars.returncode} by the variables")
    a = [e.replace(trees["arguments"], "{root}") for e in masked(by_args.stdout)]
    v = [e.replace(trees["variables"], "{root}") for e in masked(by_vars.stdout)]
    if a != v:
        diff = [f"  args: {x!r}\n  vars: {y!r}" for x, y in zip(a + [""] * len(v), v + [""] * len(a)) if x != y]
        fail(name, "the entries differ:\n" + "\n".join(diff[:5]))
    if not a:
        fail(name, "no entries")
    if by_args.stderr or by_vars.stderr:
        fail(name, f"standard error: {by_args.stderr!r} {by_vars.stderr!r}")
    if left_in(trees["arguments"]) != left_in(trees["variables"]):
        fail(name, f"left behind: {left_in(trees['arguments'])} by the arguments, {left_in(trees['variables'])} by the variables")
    into = "usb1" if "chosen folder" in name else "docs"
    restored = os.path.join(trees["arguments"], into, NAME)
    if name.startswith("restore") and code == 0 and (not os.path.isfile(restored) or sha256(restored) != sha256(os.path.join(trees["variables"], into, NAME))):
        fail(name, "the restored file is not the original")


def runs_compared(tool, work):
    template = os.path.join(work, "template")
    with_share_set(tool, template)
    cases = [(c, None) for c in PROTECT] + [(c, template) for c in SHARED]
    with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
        results = list(pool.map(lambda ct: compared(tool, work, ct[1], ct[0]), cases))
    for r in results:
        judge(*r)
    # What protect made by the arguments restores the file, by the arguments.
    for name in ("protect a file in another folder", "protect a name with blanks and dashes",
                 "protect to three places typed from the shell"):
        root = os.path.join(work, re.sub(r"\W+", "-", name), "arguments")
        file = ODD if "blanks" in name else NAME
        os.remove(os.path.join(root, "docs", file))
        folder = "usb1/Vesk1_report_pdf" if "places" in name else f"docs/Vesk1_{file.replace('.', '_')}"
        extra = ["--with", "usb2/Vesk2_report_pdf"] if "places" in name else []
        p = start(tool, root, args=["restore", folder, "--no-pause"] + extra)
        restored = os.path.join(root, os.path.dirname(folder), file)
        if p.returncode != 0 or not os.path.isfile(restored) or open(restored, "rb").read() != ORIGINAL:
            fail(name, f"its set does not restore the file: {p.returncode}\n{p.stdout.decode(errors='replace')}")


# ------------------------------------------------------------- usage errors

USAGE_ERRORS = [
    (["protect"], "FILE is required", "Duonel protect --help"),
    (["protect", NAME, "other.pdf"], "one argument too many: 'other.pdf'", "Duonel protect --help"),
    (["protect", NAME, "--to", "usb1", "usb2"], "--to takes three folders", "Duonel protect --help"),
    (["protect", "-draft.pdf"], "unknown option '-draft.pdf'", "Duonel protect --help"),
    (["protect", NAME, "--replace", "--force"], "unknown option '--force'", "Duonel protect --help"),
    (["restore"], "SHARE-FOLDER is required", "Duonel restore --help"),
    (["restore", "Vesk1_report_pdf", "--with"], "--with", "Duonel restore --help"),
    (["check", "Vesk1_report_pdf", "--to", "usb1"], "unknown option '--to'", "Duonel check --help"),
    (["repair", "Vesk1_report_pdf", "Vesk2_report_pdf"], "one argument too many: 'Vesk2_report_pdf'", "Duonel repair --help"),
    (["update"], "FILE is required", "Duonel update --help"),
    (["split", NAME], "unknown command 'split'", "Duonel --help"),
    (["--verbose", "protect", NAME], "unknown option '--verbose'", "Duonel --help"),
    (["--no-pause"], "a command is needed", "Duonel --help"),
]


def usage_errors(tool, work):
    root = os.path.join(work, "usage")
    with_files(root)
    before = left_in(root)
    for args, says, points_to in USAGE_ERRORS:
        p = start(tool, os.path.join(root, "docs"), args=args)
        err = p.stderr.decode(errors="replace")
        if p.returncode != 2 or p.stdout or says not in err or f"Try '{points_to}" not in err or err.count("\n") != 2:
            fail(f"usage error {args}", f"exit code {p.returncode}, stdout {p.stdout!r}, stderr {err!r}")
    # A FILE in a folder that is not there: the run cannot begin.
    p = start(tool, root, args=["protect", "nowhere/report.pdf"])
    if p.returncode != 2 or p.stdout or b"nowhere" not in p.stderr:
        fail("protect in a folder that is not there", f"exit code {p.returncode}, {p.stdout!r} {p.stderr!r}")
    if left_in(root) != before:
        fail("usage errors", f"something was written: {sorted(set(left_in(root)) - set(before))}")


def help_and_version(tool, work):
    for args, begins in ((["--help"], "Usage: Duonel COMMAND"), (["-h"], "Usage: Duonel COMMAND"),
                         (["protect", "--help"], "Usage: Duonel protect FILE"),
                         (["restore", "x", "--help"], "Usage: Duonel restore SHARE-FOLDER"),
                         (["--version"], "Duonel 1.")):
        p = start(tool, work, args=args)
        if p.returncode != 0 or not p.stdout.decode().startswith(begins) or p.stderr:
            fail(f"help {args}", f"exit code {p.returncode}, {p.stdout[:80]!r} {p.stderr!r}")


def without_arguments(tool, work):
    """The variables alone, as before: empty ones end with 2 and say
    nothing; a word that names no operation does nothing and ends with 0."""
    root = os.path.join(work, "no-arguments")
    with_files(root)
    p = start(tool, root)
    if p.returncode != 2 or p.stdout or p.stderr:
        fail("no arguments, no variables", f"{p.returncode} {p.stdout!r} {p.stderr!r}")
    before = left_in(root)
    p = start(tool, os.path.join(root, "docs"), variables=operation("protect", NAME))
    if p.returncode != 0 or p.stdout or p.stderr or left_in(root) != before:
        fail("no arguments, a word that names no operation", f"{p.returncode} {p.stdout!r} {p.stderr!r}")


# --------------------------------------------------------- on a terminal

def on_terminal(tool, cwd, args, stdout_too):
    """Runs the tool with standard error (and standard output too) on a
    pseudo-terminal; returns the exit code, what the terminal got and the
    standard output's bytes when it was a pipe."""
    leader, follower = pty.openpty()
    out = follower if stdout_too else subprocess.PIPE
    p = subprocess.Popen(tool.argv() + args, cwd=cwd, env=tool.env({}), stdout=out, stderr=follower)
    os.close(follower)
    got, piped = b"", b""
    streams = [leader] + ([] if stdout_too else [p.stdout])
    while streams:
        ready, _, _ = select.select(streams, [], [], 600)
        if not ready:
            p.kill()
            raise SystemExit("the run on a terminal never ended")
        for s in ready:
            try:
                data = os.read(s if s == leader else s.fileno(), 65536)
            except OSError:  # the terminal's last writer has gone
                data = b""
            if not data:
                streams.remove(s)
            elif s == leader:
                got += data
            else:
                piped += data
    os.close(leader)
    return p.wait(), got.decode("utf-8", "replace"), piped


def screen(text):
    """The lines a terminal shows at the end, for text of carriage returns,
    line feeds and printable characters."""
    lines, line, col = [], [], 0
    for ch in text:
        if ch == "\r":
            col = 0
        elif ch == "\n":
            lines.append("".join(line).rstrip())
            line, col = [], 0
        else:
            if col < len(line):
                line[col] = ch
            else:
                line += [" "] * (col - len(line)) + [ch]
            col += 1
    lines.append("".join(line).rstrip())
    return [l for l in lines if l]


def progress_line(tool, work):
    """A protect of 48 MiB watched on a terminal: the line on standard error
    while it works, erased at the end, the log as without a terminal; with
    standard output on the terminal too, the entries stand on lines of their
    own and the line is gone at the end."""
    name = "a protect watched on a terminal"
    roots = {}
    for way in ("terminal", "both", "pipes"):
        roots[way] = os.path.join(work, way)
        write(os.path.join(roots[way], "big.bin"), os.urandom(1 << 20) * 48)
    code, terminal, out = on_terminal(tool, roots["terminal"], ["protect", "big.bin"], stdout_too=False)
    piped = start(tool, roots["pipes"], args=["protect", "big.bin", "--no-pause"])
    if code != 0 or piped.returncode != 0:
        fail(name, f"exit codes {code} on a terminal, {piped.returncode} without")
    if not PROGRESS.search(terminal):
        fail(name, f"no progress line: {terminal[:200]!r}")
    if "\t" in terminal or "\n" in terminal:
        fail(name, f"the terminal got more than the line: {terminal[:200]!r}")
    if screen(terminal):
        fail(name, f"the line stays at the end: {screen(terminal)!r}")
    if masked(out) != masked(piped.stdout) or piped.stderr:
        fail(name, "the log differs from the log without a terminal")

    code, both, _ = on_terminal(tool, roots["both"], ["protect", "big.bin"], stdout_too=True)
    shown = [HASHES.sub("{hash}", line[20:]) for line in screen(both)]
    if code != 0 or not PROGRESS.search(both) or shown != masked(piped.stdout):
        fail(name + ", the log on it too", f"exit code {code}; the screen at the end: {shown[:3]!r}...")


def main():
    tool = Tool(sys.argv[1])
    work = tempfile.mkdtemp(prefix="duonel-command-line-")
    try:
        runs_compared(tool, work)
        usage_errors(tool, work)
        help_and_version(tool, work)
        without_arguments(tool, work)
        progress_line(tool, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
