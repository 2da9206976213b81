#!/usr/bin/env python3
"""Whole runs of the share tool started with arguments, each against the
same run started with the variables on the same share set: the same exit
code, the same entries (the random key's hashes aside, and the check's
advice, which a command gives in its own words), the same files left in the
same folders, and on standard error a failure's one line or nothing. Then
every usage error, help and version, the run without arguments, and the
progress line under a pseudo-terminal, at 80 columns and at 40. What the
command does that the variables do not is command_cases.py's.

    command_line.py TOOL

Every case works in a scratch folder of its own; the runs of a table start
together, since the variable-driven ones pause between their stages.
"""
import concurrent.futures
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from tessaron_support import Tool, entries, flip_byte, left_in, operation, sha256  # noqa: E402

NAME = "report.pdf"
ODD = "my report - v2.pdf"
HASHES = re.compile(r"[0-9a-f]{32,}")
PROGRESS = re.compile(r"\r(protecting|verifying) +\d+%  \d+\.\d of \d+\.\d MB(  \d+\.\d MB/s(  \d+:\d\d left)?)?")
# The check's advice where a share is not intact: the variables' words, and
# the command's.
ADVICE = ("restore it and protect it again", "repair it")
# What a command says beside its log: a failure's line, a place's warning.
FAILURE = re.compile(r"duonel: [a-z]+ [^\n]+: [^\n]+\n")
WARNING = re.compile(r"(duonel: warning: [^\n]+ are on one file system: [^\n]+\n)*")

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
    ("protect a file over its earlier share folders", lambda r: os.mkdir(os.path.join(r, "docs", "Vesk2_report_pdf")), "docs",
     ["protect", NAME], "docs", {"VESKOPERATION": "SPLIT", "VESKFILELIST": NAME}, 20),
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
    ("check a damaged share, with its advice", lambda r: damage(r, "docs/Vesk2_report_pdf/F210_report.pdf"), "docs",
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
    a = [e.replace(trees["arguments"], "{root}").replace(ADVICE[1], ADVICE[0]) for e in masked(by_args.stdout)]
    v = [e.replace(trees["variables"], "{root}") for e in masked(by_vars.stdout)]
    if a != v:
        diff = [f"  args: {x!r}\n  vars: {y!r}" for x, y in zip(a + [""] * len(v), v + [""] * len(a)) if x != y]
        fail(name, "the entries differ:\n" + "\n".join(diff[:5]))
    if not a:
        fail(name, "no entries")
    # A failure's line on standard error ends with the reason its last entry
    # gives; the variables write nothing there.
    err = by_args.stderr.decode(errors="replace")
    if by_vars.stderr:
        fail(name, f"standard error of the variables' run: {by_vars.stderr!r}")
    if by_args.returncode == 0 and not WARNING.fullmatch(err):
        fail(name, f"standard error of a run that did what it was asked: {err!r}")
    if by_args.returncode != 0 and not FAILURE.fullmatch(err):
        fail(name, f"standard error of a failure is not its one line: {err!r}")
    last = entries(by_args.stdout)[-1:]
    if by_args.returncode not in (0, 20) and last and not err.rstrip("\n").endswith(" ".join(last[0].split())):
        fail(name, f"the failure's line does not end with its last entry {last!r}: {err!r}")
    if "advice" in name and not (by_args.stdout.decode().rstrip().endswith(ADVICE[1])
                                 and by_vars.stdout.decode().rstrip().endswith(ADVICE[0])):
        fail(name, "the check's advice is not the command's by the arguments and the front-end's by the variables")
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
    (["protect"], "FILE is required", "duonel protect --help"),
    (["protect", NAME, "other.pdf"], "one argument too many: 'other.pdf'", "duonel protect --help"),
    (["protect", NAME, "--to", "usb1", "usb2"], "--to takes three folders", "duonel protect --help"),
    (["protect", "-draft.pdf"], "unknown option '-draft.pdf'", "duonel protect --help"),
    (["protect", NAME, "--replace", "--force"], "unknown option '--force'", "duonel protect --help"),
    (["restore"], "SHARE-FOLDER is required", "duonel restore --help"),
    (["restore", "Vesk1_report_pdf", "--with"], "--with", "duonel restore --help"),
    (["check", "Vesk1_report_pdf", "--to", "usb1"], "unknown option '--to'", "duonel check --help"),
    (["repair", "Vesk1_report_pdf", "Vesk2_report_pdf"], "one argument too many: 'Vesk2_report_pdf'", "duonel repair --help"),
    (["update"], "FILE is required", "duonel update --help"),
    (["split", NAME], "unknown command 'split'", "duonel --help"),
    (["--verbose", "protect", NAME], "unknown option '--verbose'", "duonel --help"),
    (["--no-pause"], "a command is needed", "duonel --help"),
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
    if p.returncode != 2 or p.stdout or p.stderr != b"duonel: protect nowhere/report.pdf: No such file or directory\n":
        fail("protect in a folder that is not there", f"exit code {p.returncode}, {p.stdout!r} {p.stderr!r}")
    if left_in(root) != before:
        fail("usage errors", f"something was written: {sorted(set(left_in(root)) - set(before))}")


def help_and_version(tool, work):
    for args, begins in ((["--help"], "Usage: duonel COMMAND"), (["-h"], "Usage: duonel COMMAND"),
                         (["protect", "--help"], "Usage: duonel protect FILE"),
                         (["restore", "x", "--help"], "Usage: duonel restore SHARE-FOLDER"),
                         (["--version"], "duonel 1.")):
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

def on_terminal(tool, cwd, args, stdout_too, columns=80):
    """Runs the tool with standard error (and standard output too) on a
    pseudo-terminal of that many columns; returns the exit code, what the
    terminal got and the standard output's bytes when it was a pipe."""
    leader, follower = pty.openpty()
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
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


def screen(text, columns=None):
    """The lines a terminal of that many columns (None: as many as it takes)
    shows at the end, for text of carriage returns, line feeds and printable
    characters. A character past the last column goes on to the next row,
    as a terminal's does; a carriage return goes back to the start of the
    row it is on."""
    lines, line, col = [], [], 0
    for ch in text:
        if ch == "\r":
            col = 0
        elif ch == "\n":
            lines.append("".join(line).rstrip())
            line, col = [], 0
        else:
            if columns and col == columns:
                lines.append("".join(line).rstrip())
                line, col = [], 0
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

    # Each step reaches its end, and the line tells the file's size: 48 MiB,
    # not the several times it that the passes read and write.
    for step in ("protecting", "verifying"):
        if f"{step}  100%  50.3 of 50.3 MB" not in terminal:
            fail(name, f"the {step} step never reaches 100% of the file's 50.3 MB: {terminal[-300:]!r}")

    code, both, _ = on_terminal(tool, roots["both"], ["protect", "big.bin"], stdout_too=True)
    shown = [HASHES.sub("{hash}", line[20:]) for line in screen(both)]
    if code != 0 or not PROGRESS.search(both) or shown != masked(piped.stdout):
        fail(name + ", the log on it too", f"exit code {code}; the screen at the end: {shown[:3]!r}...")

    # At 40 columns every drawing fits the row it is drawn on, so that no
    # redraw leaves a stale row behind, and the screen ends empty.
    narrow = os.path.join(work, "narrow")
    write(os.path.join(narrow, "big.bin"), os.urandom(1 << 20) * 48)
    code, terminal, _ = on_terminal(tool, narrow, ["protect", "big.bin"], stdout_too=False, columns=40)
    drawn = [d for d in terminal.split("\r") if d]
    if code != 0 or not drawn or max(len(d) for d in drawn) >= 40 or screen(terminal, 40):
        fail(name + " at 40 columns", f"exit code {code}; widest {max((len(d) for d in drawn), default=0)}; "
                                      f"left on the screen {screen(terminal, 40)[:3]!r}")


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
