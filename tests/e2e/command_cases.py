#!/usr/bin/env python3
"""What the command does as a careful Unix command, which a run by the
variables does not: one table of whole runs of the real tool, each in a
scratch folder of its own, judged by its exit code (or the signal that ended
it), its standard error, its standard output and what it left on disk.

    command_cases.py TOOL

The groups of the table: a file is never replaced unasked; every failure
ends with its line on standard error; inputs are checked before anything is
made; a stop ends the command as its signal (runs held at their first entry,
by a standard output that is full until the signal is sent); no pauses
unless asked for (seen in the system calls, under strace); two shares never
in one place unasked; --quiet, standard input and standard output; and the
check's advice and the parser's words. What the command shares with the
variables is command_line.py's; the installed command, its manual page and
its completion are installed_files.py's.
"""
import concurrent.futures
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from tessaron_support import Tool, flip_byte, is_temporary, left_in  # noqa: E402

V1 = b"v1\n"
V2 = b"v2: a week of edits\n"
# More than a chunk of the passes, and than a pipe holds.
BIG = os.urandom(3 << 20) + b"the end"

failures = []


# ----------------------------------------------------------- building a tree

def file(path, data):
    def make(root):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    return make


def folder(path):
    return lambda root: os.makedirs(os.path.join(root, path), exist_ok=True)


def link(path, target):
    return lambda root: os.symlink(target, os.path.join(root, path))


def remove(path):
    def gone(root):
        full = os.path.join(root, path)
        shutil.rmtree(full) if os.path.isdir(full) and not os.path.islink(full) else os.remove(full)
    return gone


def damaged(path):
    """A share's bytes changed in its middle (its last byte is its
    x-coordinate)."""
    def damage(root):
        full = os.path.join(root, path)
        flip_byte(full, min(100, os.path.getsize(full) // 2))
    return damage


def protected(tool, path, *more):
    """The file protected by the command itself, beside it or into places."""
    def protect(root):
        p = subprocess.run(tool.argv() + ["protect", "-q", path] + list(more), cwd=root, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=300)
        if p.returncode != 0:
            raise SystemExit(f"could not protect {path}: {p.returncode} {p.stderr!r}")
    return protect


def snapshot(root):
    """Every name under root with what it is: a file's bytes, a folder, a
    link's target."""
    out = {}
    for rel in left_in(root):
        full = os.path.join(root, rel.rstrip("/"))
        if os.path.islink(full):
            out[rel] = ("link", os.readlink(full))
        elif os.path.isdir(full):
            out[rel] = ("folder",)
        else:
            with open(full, "rb") as f:
                out[rel] = ("file", f.read())
    return out


# --------------------------------------------------------------- the table

class Case:
    """One run. `code` is the exit code, or minus the signal that ended it.
    `err` is standard error in full, with "{*}" for any text within a line;
    `out` standard output: "log" (entries only, at least one), bytes, or
    None for nothing. `then` names what must be there afterwards (bytes, or
    "folder", or ("link", target)) and what must not (None); `unchanged`
    asks that the tree be as before the run. How it runs: `stdin` bytes,
    `stdout` "full" (/dev/full), "closed" (a pipe nobody reads),
    "terminal"; `held` sends that signal once the run is held at its first
    entry; `traced` runs it under strace and gives the pauses it made to
    `pauses`, which judges them."""

    def __init__(self, name, args, code, err="", setup=(), out="log", then=None, unchanged=False, stdin=None,
                 stdout=None, held=None, traced=False, pauses=None, shell=None):
        self.name, self.args, self.code, self.err, self.setup, self.out = name, args, code, err, setup, out
        self.then, self.unchanged, self.stdin, self.stdout = then or {}, unchanged, stdin, stdout
        self.held, self.traced, self.pauses, self.shell = held, traced, pauses, shell


ALREADY = "{0} is already there: restore it into another folder with --to DIR, or replace it with --force\n"
ONE_FOLDER = ("{0} and {1} are one folder: two share folders there would restore the file without a third; give "
              "three places, or --same-place to put them there all the same\n")
ONE_DISK = "duonel: warning: {0} and {1} are on one file system: a fault of that disk would take two shares\n"
STOPPED = "duonel: {0}: stopped by {1}\n"


def table(tool):
    notes = [file("notes.txt", V1), protected(tool, "notes.txt")]
    edited = notes + [file("notes.txt", V2)]
    restored = notes + [remove("notes.txt")]
    big = [file("big.bin", BIG), protected(tool, "big.bin"), remove("big.bin")]
    places = [file("notes.txt", V1), folder("u1"), folder("u2"), folder("u3")]
    shares = [f"Vesk{n}_notes_txt/" for n in (1, 2, 3)]
    return [
        # A file is never replaced unasked: a regular file, a link, a
        # folder; --force replaces a file, never a link or a folder.
        Case("restore over newer edits", ["restore", "Vesk1_notes_txt"], 2, setup=edited, out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: " + ALREADY.format("notes.txt")),
        Case("restore --to over newer edits there", ["restore", "Vesk1_notes_txt", "--to", "out"], 2,
             setup=edited + [file("out/notes.txt", V2)], out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: " + ALREADY.format("out/notes.txt")),
        Case("restore --force over newer edits", ["restore", "Vesk1_notes_txt", "--force"], 0, setup=edited,
             then={"notes.txt": V1}),
        Case("restore --force over a link", ["restore", "Vesk1_notes_txt", "--force"], 2,
             setup=restored + [file("kept.txt", V2), link("notes.txt", "kept.txt")], out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: notes.txt is a symbolic link, which a restore never replaces: "
                 "remove it, or restore it into another folder with --to DIR\n"),
        Case("restore over a link that leads nowhere", ["restore", "Vesk1_notes_txt"], 2,
             setup=restored + [link("notes.txt", "gone.txt")], out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: notes.txt is a symbolic link, which a restore never replaces: "
                 "remove it, or restore it into another folder with --to DIR\n"),
        Case("restore --force over a folder", ["restore", "Vesk1_notes_txt", "--force"], 2,
             setup=restored + [folder("notes.txt")], out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: notes.txt is a folder: restore it into another folder with --to DIR\n"),

        # Every failure ends with one line on standard error; help and a log
        # that a full disk refuses fail; a log nobody reads does not.
        Case("restore from one share folder, its log unread", ["restore", "Vesk2_notes_txt"], 23,
             setup=restored + [remove("Vesk1_notes_txt"), remove("Vesk3_notes_txt")], stdout="closed", out=None,
             err="duonel: restore Vesk2_notes_txt: At Least Two Key Shares are required to re-generate original file\n"),
        Case("help onto a full disk", ["--help"], 1, stdout="full", out=None,
             err="duonel: cannot write to standard output: No space left on device\n"),
        Case("a protect's log onto a full disk", ["protect", "notes.txt"], 1, setup=[file("notes.txt", V1)], stdout="full",
             out=None, then={s: "folder" for s in shares},
             err="duonel: protect notes.txt: the log could not be written: No space left on device\n"),
        Case("a protect whose log nobody reads", ["protect", "notes.txt"], 0, setup=[file("notes.txt", V1)],
             stdout="closed", out=None, then={s: "folder" for s in shares}),

        # Inputs are checked before anything is made or read.
        Case("protect a file that is not there", ["protect", "nothere.pdf"], 2, out=None, unchanged=True,
             err="duonel: protect nothere.pdf: No such file or directory\n"),
        Case("protect a folder", ["protect", "docs/"], 2, setup=[folder("docs")], out=None, unchanged=True,
             err="duonel: protect docs/: a folder, not a file\n"),
        Case("protect into a place that is not there", ["protect", "notes.txt", "--to", "u1", "u2", "nowhere"], 2,
             setup=places, out=None, unchanged=True,
             err="duonel: protect notes.txt: --to nowhere: No such file or directory\n"),
        Case("restore a share folder that is not there", ["restore", "Vesk1_nothere"], 2, out=None, unchanged=True,
             err="duonel: restore Vesk1_nothere: No such file or directory\n"),
        Case("restore a folder that is no share folder", ["restore", "docs"], 2, setup=[folder("docs")], out=None,
             unchanged=True, err="duonel: restore docs: not a share folder: share folders are named Vesk1_NAME, "
                                 "Vesk2_NAME, ..., as protect makes them\n"),
        Case("restore a file named as a share folder", ["restore", "Vesk1_x"], 2, setup=[file("Vesk1_x", V1)], out=None,
             unchanged=True, err="duonel: restore Vesk1_x: not a folder\n"),
        Case("restore into a folder that is not there", ["restore", "Vesk1_notes_txt", "--to", "out"], 2,
             setup=restored, out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: --to out: No such file or directory\n"),
        Case("check with a share folder that is not there", ["check", "Vesk1_notes_txt", "--with", "usb/Vesk2_notes_txt"], 2,
             setup=notes, out=None, unchanged=True,
             err="duonel: check Vesk1_notes_txt: --with usb/Vesk2_notes_txt: No such file or directory\n"),

        # A stop ends the command as its signal once it has cleaned up.
        Case("Ctrl-C in a protect", ["protect", "notes.txt"], -signal.SIGINT, setup=[file("notes.txt", V1)],
             held=signal.SIGINT, out="log", unchanged=True, err=STOPPED.format("protect notes.txt", "SIGINT")),
        Case("SIGTERM in a check", ["check", "Vesk1_big_bin"], -signal.SIGTERM, setup=big, held=signal.SIGTERM,
             unchanged=True, err=STOPPED.format("check Vesk1_big_bin", "SIGTERM")),
        Case("SIGINT in a restore", ["restore", "Vesk1_big_bin"], -signal.SIGINT, setup=big, held=signal.SIGINT,
             unchanged=True, err=STOPPED.format("restore Vesk1_big_bin", "SIGINT")),
        Case("Ctrl-C in a loop over files", ["bash", "-c", 'for f in one.txt two.txt; do "$0" protect "$f"; done', "{tool}"],
             -signal.SIGINT, setup=[file("one.txt", V1), file("two.txt", V1)], held=signal.SIGINT, unchanged=True,
             err=STOPPED.format("protect one.txt", "SIGINT")),

        # No pauses unless asked for.
        Case("protect without pauses", ["protect", "notes.txt"], 0, setup=[file("notes.txt", V1)], traced=True,
             pauses=lambda ms: [] if not ms else [f"paused {ms} ms"]),
        Case("check with --pause", ["check", "Vesk1_notes_txt", "--pause"], 0, setup=notes, traced=True,
             pauses=lambda ms: [] if ms else ["did not pause"]),

        # Two shares in one place only with --same-place; places on one
        # file system are told; a protection in the way is named, with the
        # ways out.
        Case("protect into one folder twice", ["protect", "notes.txt", "--to", "u1", "u2", "u1"], 2, setup=places, out=None,
             unchanged=True, err="duonel: protect notes.txt: " + ONE_FOLDER.format("u1", "u1")),
        Case("protect into a folder and a link to it", ["protect", "notes.txt", "--to", "u1", "u2", "l1"], 2,
             setup=places + [link("l1", "u1")], out=None, unchanged=True,
             err="duonel: protect notes.txt: " + ONE_FOLDER.format("u1", "l1")),
        Case("protect into a folder and a way round to it", ["protect", "notes.txt", "--to", "u1", "u2", "u3/../u1"], 2,
             setup=places, out=None, unchanged=True,
             err="duonel: protect notes.txt: " + ONE_FOLDER.format("u1", "u3/../u1")),
        Case("protect into one folder twice, asked for", ["protect", "notes.txt", "--to", "u1", "u2", "u1", "--same-place"], 0,
             setup=places, then={"u1/Vesk1_notes_txt/": "folder", "u2/Vesk2_notes_txt/": "folder",
                                 "u1/Vesk3_notes_txt/": "folder", "u3/Vesk3_notes_txt/": None},
             err=ONE_DISK.format("u1", "u2") + ONE_DISK.format("u2", "u1")),
        Case("protect into three places on one disk", ["protect", "notes.txt", "--to", "u1", "u2", "u3"], 0, setup=places,
             then={f"u{n}/Vesk{n}_notes_txt/": "folder" for n in (1, 2, 3)},
             err=ONE_DISK.format("u1", "u2") + ONE_DISK.format("u1", "u3") + ONE_DISK.format("u2", "u3")),
        Case("protect again over the earlier protection", ["protect", "notes.txt"], 20, setup=notes, unchanged=True,
             err="duonel: protect notes.txt: Vesk1_notes_txt already stands there, from an earlier protection of "
                 "notes.txt: protect the file again in its place with 'duonel update notes.txt' (or protect "
                 "--replace), or delete the earlier share folders first\n"),
        Case("protect another file of the same share folders' names", ["protect", "my.notes.txt"], 20,
             setup=[file("my_notes.txt", V1), protected(tool, "my_notes.txt"), file("my.notes.txt", V2)], unchanged=True,
             err="duonel: protect my.notes.txt: Vesk1_my_notes_txt already stands there and holds the shares of "
                 "my_notes.txt: my.notes.txt and my_notes.txt give share folders of one name; protect my.notes.txt "
                 "into other places with --to FOLDER FOLDER FOLDER, or under another name\n"),

        # --quiet; a file from standard input; a file to standard output,
        # never before its shares are proven.
        Case("protect quietly", ["protect", "-q", "notes.txt"], 0, setup=[file("notes.txt", V1)], out=None,
             then={s: "folder" for s in shares}),
        Case("restore quietly from too few shares", ["--quiet", "restore", "Vesk2_notes_txt"], 23,
             setup=restored + [remove("Vesk3_notes_txt"), remove("Vesk1_notes_txt")], out=None, unchanged=True,
             err="duonel: restore Vesk2_notes_txt: At Least Two Key Shares are required to re-generate original file\n"),
        Case("protect from standard input", ["protect", "-", "--name", "big.bin"], 0, stdin=BIG,
             then={f"Vesk{n}_big_bin/": "folder" for n in (1, 2, 3)} | {"big.bin": None}),
        Case("restore to standard output", ["restore", "Vesk1_big_bin", "--to", "-"], 0, setup=big, out=BIG,
             unchanged=True, err="{log}"),
        Case("restore to standard output past a damaged share", ["restore", "Vesk1_big_bin", "--to", "-"], 0,
             setup=big + [damaged("Vesk1_big_bin/F110_big.bin")], out=BIG, unchanged=True, err="{log}"),
        Case("restore to standard output from shares that do not restore", ["restore", "Vesk1_big_bin", "--to", "-"], 23,
             setup=big + [damaged("Vesk1_big_bin/F110_big.bin"), damaged("Vesk2_big_bin/F210_big.bin")], out=None,
             unchanged=True, err="{log}duonel: restore Vesk1_big_bin: {*}\n"),
        Case("restore to a standard output nobody reads", ["restore", "Vesk1_big_bin", "--to", "-"], 23, setup=big,
             stdout="closed", out=None, unchanged=True,
             err="{log}duonel: restore Vesk1_big_bin: Standard output was closed before the whole file was written to it\n"),
        Case("restore to standard output on a terminal", ["restore", "Vesk1_notes_txt", "--to", "-"], 2, setup=restored,
             stdout="terminal", out=None, unchanged=True,
             err="duonel: restore Vesk1_notes_txt: standard output is a terminal: send the file into a pipe or a file "
                 "(--to - > FILE), or restore it into a folder with --to DIR\n"),

        # The check's advice is the command's; the parser's words are ours.
        Case("check a damaged share", ["check", "Vesk1_notes_txt"], 24, setup=notes + [damaged("Vesk2_notes_txt/F210_notes.txt")],
             unchanged=True, err="duonel: check Vesk1_notes_txt: The file can still be restored, but File Share 2 is "
                                 "damaged or missing: repair it\n"),
        Case("restore --to twice", ["restore", "Vesk1_notes_txt", "--to", "a", "--to", "b"], 2, setup=restored, out=None,
             unchanged=True, err="duonel: restore: --to is given more than once; it takes one folder\n"
                                 "Try 'duonel restore --help' for more information.\n"),
    ]


# ------------------------------------------------------------------ the runs

def full_pipe():
    """A pipe whose buffer is full: whoever writes to it waits until the
    other end is read. Its ends, blocking."""
    r, w = os.pipe()
    os.set_blocking(w, False)
    try:
        while True:
            os.write(w, b"." * 4096)
    except BlockingIOError:
        pass
    try:
        while True:
            os.write(w, b".")
    except BlockingIOError:
        pass
    os.set_blocking(w, True)
    return r, w


def writing_stdout(pid):
    """Whether the process's main thread waits in a write to its standard
    output."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] == "1" and int(fields[1], 16) == 1


def tool_in(pid, tool):
    """The pid of the tool among the descendants of pid, the process itself
    included, or None."""
    todo = [pid]
    while todo:
        p = todo.pop()
        try:
            if os.path.realpath(f"/proc/{p}/exe") == os.path.realpath(tool.path):
                return p
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            continue
    return None


def held_run(argv, cwd, sig, tool):
    """Runs argv with standard output full, so that the tool waits at its
    first entry; then sends sig to the whole process group, and reads what
    it writes from there on. Returns (exit code, standard output read,
    standard error)."""
    r, w = full_pipe()
    p = subprocess.Popen(argv, cwd=cwd, stdout=w, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                         start_new_session=True)
    os.close(w)
    err = []
    reader = threading.Thread(target=lambda: err.append(p.stderr.read()))
    reader.start()
    held = None
    while p.poll() is None and held is None:
        pid = tool_in(p.pid, tool)
        if pid is not None and writing_stdout(pid):
            held = pid
        else:
            threading.Event().wait(0.01)
    if held is not None:
        os.killpg(p.pid, sig)
    out = b""
    with os.fdopen(r, "rb") as f:
        out = f.read()
    p.wait(timeout=300)
    reader.join()
    # What the pipe held before the run: the dots that filled it.
    return p.returncode, out.lstrip(b"."), err[0]


def pauses_in(trace):
    """The longest wait with a timeout that the trace shows, in ms (0: none
    of half a second or more)."""
    longest = 0
    for m in re.finditer(r"\bpoll\(.*, (\d+)\) ", trace):
        longest = max(longest, int(m.group(1)))
    for m in re.finditer(r"\bppoll\(.*\{tv_sec=(\d+), tv_nsec=(\d+)\}", trace):
        longest = max(longest, int(m.group(1)) * 1000 + int(m.group(2)) // 1_000_000)
    return longest if longest >= 500 else 0


def run(tool, case, root):
    argv = [a.replace("{tool}", tool.path) for a in case.args]
    if argv[0] != "bash":
        argv = tool.argv() + argv
    cwd = os.path.join(root, case.shell) if case.shell else root
    if case.held:
        return held_run(argv, cwd, case.held, tool) + ("",)
    trace = ""
    if case.traced:
        trace_file = os.path.join(os.path.dirname(root), os.path.basename(root) + ".trace")
        argv = ["strace", "-f", "-qq", "-e", "trace=poll,ppoll", "-o", trace_file, "--"] + argv
    stdout, closing = subprocess.PIPE, []
    if case.stdout == "full":
        stdout = open("/dev/full", "wb")
        closing.append(stdout)
    elif case.stdout == "closed":
        r, w = os.pipe()
        os.close(r)
        stdout = w
        closing.append(w)
    elif case.stdout == "terminal":
        leader, follower = pty.openpty()
        stdout = follower
        closing += [leader, follower]
    try:
        p = subprocess.run(argv, cwd=cwd, input=case.stdin, stdout=stdout, stderr=subprocess.PIPE,
                           stdin=None if case.stdin is not None else subprocess.DEVNULL, timeout=300)
    finally:
        for c in closing:
            c.close() if hasattr(c, "close") else os.close(c)
    if case.traced:
        with open(trace_file) as f:
            trace = f.read()
    return p.returncode, p.stdout if stdout is subprocess.PIPE else b"", p.stderr, trace


def is_log(data):
    """Whether data is log entries only: each line a date, a time and a
    message."""
    lines = data.split(b"\n")
    return bool(data) and lines[-1] == b"" and all(re.match(rb"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ", l) for l in lines[:-1] if l)


def err_matches(expected, err):
    """Standard error against its pattern: "{log}" for log entries, "{*}"
    for any text within a line."""
    pattern = re.escape(expected).replace(re.escape("{*}"), r"[^\n]*")
    pattern = pattern.replace(re.escape("{log}"), r"(?:\d{4}/\d\d/\d\d \d\d:\d\d:\d\d [^\n]*\n|\n)+")
    return re.fullmatch(pattern, err, re.DOTALL) is not None


def judge(case, root, before, result):
    code, out, err, trace = result
    problems = []
    err = err.decode(errors="replace")
    if code != case.code:
        problems.append(f"exit code {code}, not {case.code}")
    if not err_matches(case.err, err):
        problems.append(f"standard error {err!r}")
    if case.out == "log" and not is_log(out):
        problems.append(f"standard output is not a log: {out[:200]!r}")
    elif case.out is None and out:
        problems.append(f"standard output {out[:200]!r}")
    elif isinstance(case.out, bytes) and out != case.out:
        problems.append(f"standard output is {len(out)} bytes, not the {len(case.out)} bytes of the file")
    after = snapshot(root)
    if case.unchanged and after != before:
        changed = sorted(set(after.items()) ^ set(before.items()), key=str)
        problems.append(f"the tree changed: {[c[0] for c in changed][:6]}")
    for path, want in case.then.items():
        got = after.get(path)
        if want is None and got is not None:
            problems.append(f"{path} is there")
        elif want == "folder" and got != ("folder",):
            problems.append(f"{path} is not a folder: {got!r}")
        elif isinstance(want, bytes) and got != ("file", want):
            problems.append(f"{path} does not hold {want!r}: {str(got)[:80]}")
    if any(is_temporary(os.path.basename(p.rstrip("/"))) for p in after):
        problems.append("a temporary file was left")
    if case.traced:
        problems += case.pauses(pauses_in(trace))
    return problems


def one(tool, work, index, case):
    root = os.path.join(work, f"{index:02d}-" + re.sub(r"\W+", "-", case.name))
    os.makedirs(root)
    for step in case.setup:
        step(root)
    before = snapshot(root)
    return case, judge(case, root, before, run(tool, case, root))


def main():
    tool = Tool(sys.argv[1])
    if not shutil.which("strace"):
        raise SystemExit("strace is needed (scripts/setup installs it)")
    work = tempfile.mkdtemp(prefix="duonel-command-cases-")
    try:
        cases = table(tool)
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            results = list(pool.map(lambda ic: one(tool, work, *ic), enumerate(cases)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for case, problems in results:
        print(f"{'ok' if not problems else 'FAILED':6} {case.name}")
        for p in problems:
            print("         " + p)
            failures.append(case.name)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
