#!/usr/bin/env python3
"""Whole-program runs of the share tool: the scenarios in scenarios/*.txt
(format: scenarios/README.md), each in a scratch folder of its own.

    e2e.py --tool LABEL=PATH[,wrapper=COMMAND] [--tool ...] [--pairs-only] [--jobs N] [SCENARIO ...]

    --tool native=build/linux/Duonel/Duonel
    --tool "win64=build/win64/Duonel/Duonel.exe,wrapper=$PWD/scripts/wine-run --prefix $PWD/build/p"

A scenario that uses one tool runs once for every tool given; one that uses
two (A and B) runs for every ordered pair of distinct tools. A wrapper is the
command that starts the tool (Wine, an emulator); it runs in the scenario's
folder, so paths in it must be absolute, except that a relative program path
is taken from the current folder. Cases run in parallel; a failure names the
case and the step, and shows the tool's output.
"""
import argparse
import concurrent.futures
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from tessaron_support import Tool  # noqa: E402
HEADER = re.compile(rb"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d $")
ROLES = ("A", "B")
ESCAPES = {"t": "\t", "n": "\n", "r": "\r", "\\": "\\", '"': '"'}
PLACEHOLDERS = {"{any}": ".*", "{hex}": "[0-9a-f]+"}


class ScenarioError(Exception):
    """The scenario file itself is wrong."""


class Failure(Exception):
    """The tool did not do what the scenario expects."""


# ---------------------------------------------------------------- the format

@dataclass
class Step:
    line: int
    text: str
    command: str
    args: list
    tool: str = "A"
    env: dict = field(default_factory=dict)


@dataclass
class Scenario:
    name: str
    steps: list
    files: dict  # name -> content, written before the first step
    skip: dict  # tool label -> reason

    @property
    def is_pair(self):
        """Whether it needs two tools, A and B."""
        return any(s.command == "run" and s.tool == "B" for s in self.steps)


def words(text):
    """Splits a line into words: blanks separate, double quotes group, and
    \\t \\n \\r \\\\ \\" stand for their characters. Returns (word, quoted) pairs."""
    result, word, quoted, in_quotes, i = [], None, False, False, 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 == len(text) or text[i + 1] not in ESCAPES:
                raise ScenarioError(f"unknown escape in {text!r}")
            word = (word or "") + ESCAPES[text[i + 1]]
            i += 2
            continue
        if c == '"':
            in_quotes, quoted, word = not in_quotes, True, word or ""
        elif c.isspace() and not in_quotes:
            if word is not None:
                result.append((word, quoted))
            word, quoted = None, False
        else:
            word = (word or "") + c
        i += 1
    if in_quotes:
        raise ScenarioError("unterminated quote")
    if word is not None:
        result.append((word, quoted))
    return result


def integer(text):
    try:
        return int(text)
    except ValueError:
        raise ScenarioError(f"not a number: {text!r}") from None


def assignments(ws):
    env = {}
    for w, _ in ws:
        name, eq, value = w.partition("=")
        if not eq or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
            raise ScenarioError(f"want NAME=VALUE, got {w!r}")
        env[name] = value
    return env


# The arguments of each command other than a run: P a path in the scenario's
# folder, N an integer, W a word, M a message; * repeats the last kind.
ARGUMENTS = {
    "random": "PN", "mkdir": "P", "cp": "PP", "mv": "PP", "rm": "P", "flip": "PN", "cut": "PN",
    "symlink": "WP", "link": "PP", "mkfifo": "P",
    "exit": "N", "stdout": "W", "entries": "N", "entry": "NM", "listing": "PW*", "same": "PP",
}
CHECKS_OF_A_RUN = {"exit", "stdout", "entries", "entry"}


def parse(path):
    name = os.path.splitext(os.path.basename(path))[0]
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[-1] == "":
        lines.pop()
    steps, files, skip = [], {}, {}
    current = None  # the name of the archive file being read
    ran, checked_exit = False, True
    for number, raw in enumerate(lines, 1):
        marker = re.fullmatch(r"-- (.+) --", raw)
        if marker:
            current = marker.group(1)
            if current in files:
                raise ScenarioError(f"{path}:{number}: {current} given twice")
            try:
                inside(current)
            except ScenarioError as e:
                raise ScenarioError(f"{path}:{number}: {e}") from None
            files[current] = []
            continue
        if current is not None:
            files[current].append(raw)
            continue
        text = raw.strip()
        if not text or text.startswith("#"):
            continue
        try:
            if text.startswith("skip "):
                labels, colon, reason = text[5:].partition(":")
                if not colon or not reason.strip() or not labels.split():
                    raise ScenarioError("want: skip LABEL...: REASON")
                for label in labels.split():
                    skip[label] = reason.strip()
                continue
            step = parse_step(number, text)
        except ScenarioError as e:
            raise ScenarioError(f"{path}:{number}: {e}") from None
        if step.command == "run":
            if not checked_exit:
                raise ScenarioError(f"{path}:{number}: the run before this one has no exit check")
            ran, checked_exit = True, False
        elif step.command in CHECKS_OF_A_RUN:
            if not ran:
                raise ScenarioError(f"{path}:{number}: {step.command} checks a run, and none came before")
            checked_exit = checked_exit or step.command == "exit"
        steps.append(step)
    if not checked_exit:
        raise ScenarioError(f"{path}: the last run has no exit check")
    if not ran:
        raise ScenarioError(f"{path}: no run")
    # As in txtar archives, every line of a file ends with a line feed.
    files = {n: "".join(l + "\n" for l in body).encode("utf-8") for n, body in files.items()}
    return Scenario(name, steps, files, skip)


def parse_step(number, text):
    ws = words(text)
    command, rest = ws[0][0], ws[1:]
    tool = None
    if len(rest) >= 2 and rest[-2] == ("with", False):
        tool = rest[-1][0]
        if tool not in ROLES:
            raise ScenarioError(f"the tool is A or B, not {tool!r}")
        rest = rest[:-2]
    if command == "run":
        return Step(number, text, "run", [], tool or "A", assignments(rest))
    if command in ("split", "combine"):
        if not rest:
            raise ScenarioError(f"{command} needs a target")
        env = {"VESKOPERATION": command.upper(), "VESKFILELIST": rest[0][0]}
        env.update(assignments(rest[1:]))
        return Step(number, text, "run", [], tool or "A", env)
    if command not in ARGUMENTS:
        raise ScenarioError(f"unknown command {command!r}")
    if tool:
        raise ScenarioError("only a run names its tool")
    kinds = ARGUMENTS[command]
    args = [w for w, _ in rest]
    fixed = kinds.rstrip("*")
    if len(args) < len(fixed) - kinds.endswith("*") or (not kinds.endswith("*") and len(args) > len(fixed)):
        raise ScenarioError(f"wrong number of arguments for {command}")
    for kind, arg in zip(fixed + fixed[-1] * len(args), args):
        if kind == "N":
            integer(arg)
        elif kind == "P":
            inside(arg)
    if command == "stdout" and args != ["empty"]:
        raise ScenarioError("the only stdout check is: stdout empty")
    return Step(number, text, command, args)


def inside(path):
    """A path that stays in the scenario's folder."""
    p = os.path.normpath(path)
    if os.path.isabs(p) or p == ".." or p.startswith(".." + os.sep):
        raise ScenarioError(f"{path} is outside the scenario's folder")
    return p


def message_pattern(expected):
    """An expected message as a regular expression: exact text, with {any}
    for any text and {hex} for lower-case hexadecimal digits."""
    parts = re.split(r"(\{any\}|\{hex\})", expected)
    return re.compile("".join(PLACEHOLDERS.get(p, re.escape(p)) for p in parts), re.DOTALL)


# ------------------------------------------------------------------ the runs

def run_tool(tool, cwd, variables):
    """Runs a scenario's step: "{;}" in a value is the tool's separator of
    path lists. Returns the exit code, the output and the standard error."""
    try:
        # The time limit only guards against a hung run, far beyond any real one.
        p = tool.run(cwd, {k: v.replace("{;}", tool.separator) for k, v in variables.items()}, timeout=600)
    except subprocess.TimeoutExpired as e:
        raise Failure(f"{tool.label} never ended; its output:\n" +
                      (e.stdout or b"").decode("utf-8", "replace")) from None
    return p.returncode, p.stdout, p.stderr


def log_entries(out):
    """The messages of the log, each checked for its 20-character header."""
    result = []
    lines = out.split(b"\n")
    if lines[-1] != b"":
        raise Failure("the output does not end with a line feed")
    i = 0
    while i < len(lines) - 1:
        line = lines[i]
        if not HEADER.match(line[:20]):
            raise Failure(f"bad header in {line!r}")
        message = line[20:]
        if message == b"":  # a label that begins with a line feed continues on the next line
            i += 1
            if i == len(lines) - 1:
                raise Failure("the output ends with an entry that has only its header")
            message = b"\n" + lines[i]
        try:
            result.append(message.decode("utf-8"))
        except UnicodeDecodeError:
            raise Failure(f"not UTF-8: {message!r}") from None
        i += 1
    return result


class Case:
    def __init__(self, scenario, tools):
        self.scenario = scenario
        self.tools = dict(zip(ROLES, tools))
        labels = [t.label for t in tools]
        self.labels = " -> ".join(labels)
        self.name = f"{scenario.name} [{self.labels}]"
        self.skip = next((f"{l}: {scenario.skip[l]}" for l in labels if l in scenario.skip), None)

    def path(self, d, name):
        return os.path.join(d, inside(name))

    def run_in(self, d):
        for name, body in self.scenario.files.items():
            os.makedirs(os.path.dirname(self.path(d, name)), exist_ok=True)
            with open(self.path(d, name), "wb") as f:
                f.write(body)
        last = None  # (code, stdout, stderr, entries) of the latest run
        for step in self.scenario.steps:
            try:
                last = self.do(d, step, last)
            except (Failure, ScenarioError, OSError) as e:
                report = f"line {step.line}: {step.text}\n{e}"
                if last is not None and step.command != "run":
                    out, err = (x.decode("utf-8", "replace") for x in last[1:3])
                    report += "\n--- tool output ---\n" + (out or "(none)\n")
                    if err:
                        report += "--- standard error ---\n" + err
                raise Failure(report) from None

    def do(self, d, step, last):
        a = step.args
        c = step.command
        if c == "run":
            code, out, err = run_tool(self.tools[step.tool], d, step.env)
            try:
                log = log_entries(out)
            except Failure as e:
                return code, out, err, e
            return code, out, err, log
        if c == "random":
            with open(self.path(d, a[0]), "wb") as f:
                f.write(os.urandom(integer(a[1])))
        elif c == "mkdir":
            os.makedirs(self.path(d, a[0]))
        elif c == "cp":
            src, dst = self.path(d, a[0]), self.path(d, a[1])
            (shutil.copytree if os.path.isdir(src) else shutil.copyfile)(src, dst)
        elif c == "mv":
            os.rename(self.path(d, a[0]), self.path(d, a[1]))
        elif c == "symlink":
            os.symlink(a[0], self.path(d, a[1]))
        elif c == "link":
            os.link(self.path(d, a[0]), self.path(d, a[1]))
        elif c == "mkfifo":
            os.mkfifo(self.path(d, a[0]))
        elif c == "rm":
            p = self.path(d, a[0])
            shutil.rmtree(p) if os.path.isdir(p) and not os.path.islink(p) else os.remove(p)
        elif c == "flip":
            p, offset = self.path(d, a[0]), integer(a[1])
            with open(p, "r+b") as f:
                f.seek(offset, os.SEEK_SET if offset >= 0 else os.SEEK_END)
                byte = f.read(1)
                if not byte:
                    raise ScenarioError(f"{a[0]} has no byte at {offset}")
                f.seek(-1, os.SEEK_CUR)
                f.write(bytes([byte[0] ^ 0xFF]))
        elif c == "cut":
            p, size = self.path(d, a[0]), integer(a[1])
            os.truncate(p, size if size >= 0 else max(0, os.path.getsize(p) + size))
        elif c == "exit":
            if last[0] != integer(a[0]):
                raise Failure(f"exit code {last[0]}, want {a[0]}")
            if isinstance(last[3], Failure):  # every run's output is a well-formed log
                raise last[3]
        elif c == "stdout":
            if last[1] != b"":
                raise Failure("the output is not empty")
        elif c in ("entries", "entry"):
            log = last[3]
            if isinstance(log, Failure):
                raise log
            if c == "entries":
                if len(log) != integer(a[0]):
                    raise Failure(f"{len(log)} entries, want {a[0]}")
            else:
                index = integer(a[0])
                if index == 0 or abs(index) > len(log):
                    raise Failure(f"no entry {index}: the log has {len(log)}")
                got = log[index - 1 if index > 0 else index]
                if not message_pattern(a[1]).fullmatch(got):
                    raise Failure(f"entry {index} is {got!r}, want {a[1]!r}")
        elif c == "listing":
            p = self.path(d, a[0])
            got = sorted(os.listdir(p)) if os.path.isdir(p) else None
            if got != sorted(a[1:]):
                raise Failure(f"{a[0]} holds {got}, want {sorted(a[1:])}")
        elif c == "same":
            for name in a:
                if not os.path.isfile(self.path(d, name)):
                    raise Failure(f"{name} is not a file")
            with open(self.path(d, a[0]), "rb") as f, open(self.path(d, a[1]), "rb") as g:
                if f.read() != g.read():
                    raise Failure(f"{a[0]} and {a[1]} differ")
        return last


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tool", action="append", required=True, metavar="LABEL=PATH[,wrapper=COMMAND]")
    ap.add_argument("--scenarios", default=os.path.join(HERE, "scenarios"), help="folder of the scenario files")
    ap.add_argument("--pairs-only", action="store_true", help="only the scenarios that use two tools")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("only", nargs="*", metavar="SCENARIO", help="run only these (file names without .txt)")
    a = ap.parse_args()

    tools = [Tool.from_argument(given) for given in a.tool]
    if len({t.label for t in tools}) != len(tools):
        raise SystemExit("each --tool needs a label of its own")
    try:
        scenarios = [parse(os.path.join(a.scenarios, f))
                     for f in sorted(os.listdir(a.scenarios)) if f.endswith(".txt")]
    except ScenarioError as e:
        print(f"scenario error: {e}")
        return 1
    if a.only:
        unknown = set(a.only) - {s.name for s in scenarios}
        if unknown:
            print(f"no such scenario: {', '.join(sorted(unknown))}")
            return 1
        scenarios = [s for s in scenarios if s.name in a.only]

    cases, not_run = [], []
    for s in scenarios:
        if s.is_pair:
            if len(tools) < 2:
                not_run.append(s.name)
            cases += [Case(s, list(pair)) for pair in itertools.permutations(tools, 2)]
        elif not a.pairs_only:
            cases += [Case(s, [t]) for t in tools]
    if not cases:
        print("no case to run")
        return 1

    with tempfile.TemporaryDirectory(prefix="tessaron-e2e-") as root:
        def one(numbered):
            number, case = numbered
            if case.skip:
                return case, "skip", case.skip
            d = os.path.join(root, str(number))
            os.mkdir(d)
            try:
                case.run_in(d)
                return case, "ok", None
            except (Failure, ScenarioError, OSError) as e:
                return case, "FAIL", str(e)

        counts = {}  # tools -> verdict -> cases
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            for case, verdict, detail in pool.map(one, enumerate(cases)):
                tally = counts.setdefault(case.labels, {"ok": 0, "FAIL": 0, "skip": 0})
                tally[verdict] += 1
                print(f"{verdict:4} {case.name}" + (f" ({detail})" if verdict == "skip" else ""))
                if verdict == "FAIL":
                    print("     " + detail.rstrip("\n").replace("\n", "\n     "))
    for name in not_run:
        print(f"not run: {name} (it needs two tools)")
    for labels, tally in counts.items():
        print(f"{labels}: {tally['ok']} passed, {tally['FAIL']} failed, {tally['skip']} skipped")
    return 1 if any(tally["FAIL"] for tally in counts.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
