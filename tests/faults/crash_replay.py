#!/usr/bin/env python3
"""Every state a kill leaves has a way out: the share tool killed at each
mutating system call of every operation that writes, then judged by the
bytes on disk and mended by running the same command again (or the command
the tool names).

Each scenario makes a starting state (a set to update, beside the file or in
three places; a set to repair, with a share lost, a folder lost or a share
damaged; a file to protect, beside it or in three places; a set to restore
over an existing file) and runs its command once under strace to list its
mutating calls. Then, for each call (every call that names, removes, links,
syncs or creates something; a spread of the writes), a fresh copy of the
starting state is made, the command is run again with strace killing it
(SIGKILL, no chance to clean up) at that call, and the state it left is
judged by its bytes:

- a restore of a copy of it gives the earlier or the new file, whole (an
  update), the file (a repair), or the original is untouched (a protect);
  a restore's existing file is untouched or whole;
- an update's state is also checked and repaired in a copy, as a user
  following the tool's words would: CHECK says 0 or, exactly where marked
  folders are left, 25 (never that a share is damaged); REPAIR then ends
  with 0 and leaves a set that CHECK calls intact and that restores the
  earlier or the new file, nothing marked left.

Then the same command runs again (a protect that is refused is followed by
the update its refusal names), and must end with 0, leave a set that CHECK
calls intact (exit 0), restore the right bytes, and leave nothing behind:
the share folders hold their share files (and a repair's one kept copy of a
damaged share, with that share's bytes), nothing marked, nothing temporary.
A second pass kills that recovery too, at a seeded sample of its own calls,
judges that state the same way and runs the recovery again.

Power cuts last: the command's calls, traced once more with their
descriptors' paths, are replayed on a model of the disk that keeps only
flushed folder entries and flushed data (PowerCut); every state a cut after
some call can leave is made on disk and judged and mended as a killed state
is, and the state after the run's end must already be whole.

  crash_replay.py --duonel PATH --work DIR [--jobs N] [--second N] [--seed S] [--no-power] [WORD...]

WORD picks the scenarios whose names hold it ("update", "three places").

The seed (printed; TESSARON_SEED or --seed gives it back) picks the second
pass's calls. strace counts an injection's calls per thread: a kill at the
K-th call of a kind ends the run at the first thread that makes its K-th
such call, which is a real moment of the run either way.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from tessaron_support import (entries, fresh_folder, is_temporary, left_in, report, sha256, sha256_of,  # noqa: E402
                              string_arg, traced_calls)

NAME = "doc.bin"
SUFFIX = NAME.replace(".", "_")
PLACES = ["p1", "p2", "p3"]
SHARES = (1, 2, 3)

# The calls that change what is on disk, or make it durable. openat counts
# only where it creates something; write is mostly the log's lines and the
# shares' data, of which a spread is taken.
MUTATING = ["mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename", "renameat", "renameat2", "link",
            "linkat", "symlink", "fsync", "fdatasync", "ftruncate", "openat", "write"]
CREATING = re.compile(r"O_CREAT|O_TMPFILE")
WRITES_SPREAD = 16
MARKS = (".new", ".ready", ".old")

ENTRY = re.compile(r"^(\d+)\s+(\w+)\((.*)$")


def folder_name(n):
    return f"Vesk{n}_{SUFFIX}"


def share_files(n):
    return [f"F{n}10_{NAME}", f"S{n}10_{NAME}"]


# ------------------------------------------------------------------ the calls

def points_of(trace):
    """The kill points of a traced run: (call, K) for the K-th such call of
    a thread, every one that changes the disk, and a spread of each
    thread's writes (the main thread's are mostly the log's lines, the
    pass's threads' the shares' data)."""
    seen = {}
    points = set()
    with open(trace, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = ENTRY.match(line)
            if not m or m.group(3).startswith("..."):
                continue
            pid, name, rest = m.groups()
            k = seen[(pid, name)] = seen.get((pid, name), 0) + 1
            if name != "write" and (name != "openat" or CREATING.search(rest)):
                points.add((name, k))
    for (pid, name), count in seen.items():
        if name == "write":
            points.update(("write", k) for k in range(1, count + 1, max(1, count // WRITES_SPREAD)))
    return sorted(points)


def strace(argv, trace=None, kill=None, calls=MUTATING, more=()):
    """argv under strace: tracing `calls` into `trace`, and killing the run
    at `kill` = (call, K)."""
    cmd = ["strace", "-f", "-qq", *more, "-o", trace or os.devnull, "-e", "trace=" + ",".join(calls)]
    if kill:
        cmd += ["-e", f"inject={kill[0]}:signal=SIGKILL:when={kill[1]}"]
    return cmd + argv


# -------------------------------------------------------------- a power cut

# The calls a model of the disk needs: what names, removes and creates, what
# writes data, what flushes, and what gives and takes descriptors.
MODELLED = ["openat", "open", "creat", "close", "mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename",
            "renameat", "renameat2", "linkat", "chdir", "write", "pwrite64", "ftruncate", "fsync", "fdatasync"]
FD_ARG = re.compile(r"^(\d+)")


class ModelError(Exception):
    pass


class PowerCut:
    """A run's calls replayed on a model of the disk in which a power cut
    keeps only what was flushed: a folder's entries as they were when the
    folder was last flushed, a file's data only if the file was flushed
    after its last write (else the name, if it survived, holds nothing). The
    states a cut after each call can leave, each once, are made on disk from
    the files of the starting state and of the run's end."""

    def __init__(self, start, end):
        self.start, self.end = start, os.path.realpath(end)
        self.kind, self.live, self.kept, self.origin = {}, {}, {}, {}
        self.flushed = {}  # a file's data survives a cut
        self.fds = {}
        self.cwd = []
        self.made = 0
        self.root = self._tree(start, [])
        self.states = []
        self._signatures = {self._survivors()}

    def _tree(self, path, rel):
        obj = "start:" + "/".join(rel)
        self.origin[obj] = rel
        if os.path.isdir(path) and not os.path.islink(path):
            self.kind[obj] = "dir"
            self.live[obj] = {n: self._tree(os.path.join(path, n), rel + [n]) for n in sorted(os.listdir(path))}
            self.kept[obj] = dict(self.live[obj])
        else:
            self.kind[obj] = "file"
            self.flushed[obj] = True
        return obj

    def _new(self, kind):
        self.made += 1
        obj = f"made:{self.made}"
        self.kind[obj] = kind
        if kind == "dir":
            self.live[obj], self.kept[obj] = {}, {}
        else:
            self.flushed[obj] = True  # empty so far
        return obj

    def _path(self, arg):
        text = string_arg(arg)
        if text is None:
            return None
        if os.path.isabs(text):
            rel = os.path.relpath(os.path.normpath(text), self.end)
            if rel == os.pardir or rel.startswith(os.pardir + os.sep):
                return None
            parts = [] if rel == "." else rel.split(os.sep)
        else:
            parts = list(self.cwd)
            for part in text.split("/"):
                if part in ("", "."):
                    continue
                if part == "..":
                    if not parts:
                        return None
                    parts.pop()
                else:
                    parts.append(part)
        return parts

    def _lookup(self, parts):
        obj = self.root
        for part in parts:
            obj = self.live.get(obj, {}).get(part)
            if obj is None:
                return None
        return obj

    def _place(self, parts):
        """The folder that holds a path, and its name there."""
        if not parts:
            return None, None
        return self._lookup(parts[:-1]), parts[-1]

    def _fd(self, arg):
        m = FD_ARG.match(arg)
        return self.fds.get(m.group(1)) if m else None

    def take(self, name, args, result):
        if result < 0:
            return
        if name in ("openat", "open", "creat"):
            if name == "openat":
                path_arg, flags = args[1], args[2]
            else:
                path_arg, flags = args[0], args[1] if name == "open" else "O_CREAT"
            parts = self._path(path_arg)
            if parts is None:
                return
            if "O_TMPFILE" in flags:
                obj = self._new("file")
            else:
                obj = self._lookup(parts)
                if obj is None and "O_CREAT" in flags:
                    folder, entry = self._place(parts)
                    obj = self._new("file")
                    self.live[folder][entry] = obj
                if obj is not None and "O_TRUNC" in flags:
                    self.flushed[obj] = False
            if obj is not None:
                self.fds[str(result)] = obj
        elif name == "close":
            m = FD_ARG.match(args[0])
            if m:
                self.fds.pop(m.group(1), None)
        elif name in ("write", "pwrite64", "ftruncate"):
            obj = self._fd(args[0])
            if obj is not None and self.kind[obj] == "file":
                self.flushed[obj] = False
        elif name in ("fsync", "fdatasync"):
            obj = self._fd(args[0])
            if obj is None:
                return
            if self.kind[obj] == "dir":
                self.kept[obj] = dict(self.live[obj])
            else:
                self.flushed[obj] = True
        elif name in ("mkdir", "mkdirat"):
            folder, entry = self._place(self._path(args[0 if name == "mkdir" else 1]) or [])
            if folder is not None:
                self.live[folder][entry] = self._new("dir")
        elif name in ("rmdir", "unlink", "unlinkat"):
            folder, entry = self._place(self._path(args[1 if name == "unlinkat" else 0]) or [])
            if folder is not None:
                self.live[folder].pop(entry, None)
        elif name in ("rename", "renameat", "renameat2"):
            old, new = (args[0], args[1]) if name == "rename" else (args[1], args[3])
            (pf, pn), (nf, nn) = self._place(self._path(old) or []), self._place(self._path(new) or [])
            if pf is not None and nf is not None and pn in self.live[pf]:
                self.live[nf][nn] = self.live[pf].pop(pn)
        elif name == "linkat":
            source = string_arg(args[1]) or ""
            m = re.match(r"^/proc/self/fd/(\d+)$", source)
            if m:
                obj = self.fds.get(m.group(1))
            else:
                obj = self._fd(args[0]) if source == "" else self._lookup(self._path(args[1]) or [])
            folder, entry = self._place(self._path(args[3]) or [])
            if obj is not None and folder is not None:
                self.live[folder][entry] = obj
        elif name == "chdir":
            parts = self._path(args[0])
            if parts is not None:
                self.cwd = parts
        self._note()

    def _survivors(self):
        """What a cut now leaves: (path, object, its data survives)."""
        out = []

        def walk(obj, rel):
            for entry in sorted(self.kept.get(obj, {})):
                child = self.kept[obj][entry]
                path = rel + [entry]
                if self.kind[child] == "dir":
                    out.append(("/".join(path), child, True))
                    walk(child, path)
                else:
                    out.append(("/".join(path), child, self.flushed[child]))
        walk(self.root, [])
        return tuple(out)

    def _note(self):
        state = self._survivors()
        if state not in self._signatures:
            self._signatures.add(state)
            self.states.append(state)

    def replay(self, trace):
        """Replays a trace; the states a cut leaves are then in `states`, each
        once, the one after the run's end last (whatever came before it)."""
        for name, args, result, _ in traced_calls(trace):
            if name in MODELLED:
                self.take(name, args, result)
        final = self._survivors()
        self.states = [s for s in self.states if s != final] + [final]
        return self

    def _ends(self):
        """Where each object stands once the run is over."""
        where = {}

        def walk(obj, rel):
            for entry, child in self.live.get(obj, {}).items():
                where[child] = rel + [entry]
                if self.kind[child] == "dir":
                    walk(child, rel + [entry])
        walk(self.root, [])
        return where

    def make(self, state, folder):
        """Makes a state on disk in `folder` (which must not be there)."""
        ends = self._ends()
        os.makedirs(folder)
        for path, obj, survives in state:
            target = os.path.join(folder, path)
            if self.kind[obj] == "dir":
                os.makedirs(target, exist_ok=True)
            elif not survives:
                open(target, "wb").close()
            elif obj.startswith("start:"):
                shutil.copyfile(os.path.join(self.start, *self.origin[obj]), target)
            elif obj in ends:
                shutil.copyfile(os.path.join(self.end, *ends[obj]), target)
            else:
                raise ModelError(f"{path}: a file made by the run and gone at its end survives the cut")


# ------------------------------------------------------------------ the tool

class Tool:
    """The native share tool, run with arguments (or by its variables, as the
    front-end runs it), alone or under strace."""

    def __init__(self, path):
        self.path = os.path.abspath(path)

    def env(self, variables=None):
        env = {k: v for k, v in os.environ.items() if not k.startswith("VESK")}
        env.update(variables or {})
        return env

    def run(self, cwd, args, variables=None, trace=None, kill=None, modelled=False):
        """One run to its end, or to the kill: (exit code, entries). With
        variables the tool pauses at the end of a successful run, as the
        front-end has it: that pause is ended with an interrupt once the last
        entry is there (it changes nothing but the wait)."""
        argv = [self.path] + args
        if modelled:
            # Every call a model of the disk replays, with the paths of the
            # descriptors and whole names.
            argv = strace(argv, trace, calls=MODELLED, more=("-y", "-s", "4096"))
        elif trace or kill:
            argv = strace(argv, trace, kill)
        # In a group of its own: strace, given a file to write, blocks the
        # interrupt, which reaches the tool alone.
        p = subprocess.Popen(argv, cwd=cwd, env=self.env(variables), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        out = []
        restored = False
        for line in p.stdout:
            out.append(line)
            text = line[20:]
            if variables and text.startswith(b"\tRe-created the original file successfully"):
                restored = True
            elif variables and restored and text.rstrip(b"\n") == b"\tGreat!":
                os.killpg(p.pid, signal.SIGINT)
        p.wait()
        return p.returncode, entries(b"".join(out))


# --------------------------------------------------------------- the scenarios

class Scenario:
    """A starting state, the command to kill and what its states must be."""
    places = False
    # A repair's damaged share: its path in the case's folder and the hash
    # of its bytes, which its kept copy must hold.
    damaged = None

    def __init__(self, name, size, seed):
        self.name = name
        rng = random.Random(seed)
        self.earlier = rng.randbytes(size)
        self.now = rng.randbytes(size // 2 + 999)

    def protect(self, tool, folder, data):
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(data)
        code, log = tool.run(folder, self.protect_args())
        if code != 0:
            raise SystemExit(f"{self.name}: the protection that makes the starting state failed ({code}): {log[-2:]}")

    def place_args(self):
        return ["--to"] + PLACES if self.places else []

    def protect_args(self):
        return ["protect", NAME] + self.place_args() + ["--no-pause"]

    def update_args(self):
        return ["update", NAME] + self.place_args() + ["--no-pause"]

    def reader_args(self, command):
        """A restore's, a check's or a repair's arguments, from the case's
        folder: share folder 1, and the others where they are apart."""
        if not self.places:
            return [command, folder_name(1)]
        with_ = []
        for n in (2, 3):
            with_ += ["--with", os.path.join(PLACES[n - 1], folder_name(n))]
        return [command, os.path.join(PLACES[0], folder_name(1))] + with_

    # What each scenario defines.
    def prepare(self, tool, folder):
        raise NotImplementedError

    def command(self):
        """(arguments, variables) of the run that is killed."""
        raise NotImplementedError

    def restorable(self):
        """The hashes a restore of a killed state may give."""
        raise NotImplementedError

    def result(self):
        """The hash the set restores once the recovery succeeded."""
        raise NotImplementedError

    def judge(self, tool, folder, scratch):
        """Problems with a killed state, judged by its bytes."""
        return self.restores(tool, folder, scratch, self.restorable(), "a killed run's state")

    def recover(self, tool, folder, kill=None, trace_to=None):
        """The recovery: the same command again, and what it names. Returns
        (problems, killed, traces). kill = (step, call, K) kills step `step`
        at that call; trace_to(step) names a trace file for each step."""
        args, variables = self.command()
        trace = trace_to(0) if trace_to else None
        code, log = tool.run(folder, args, variables, trace=trace, kill=kill[1:] if kill and kill[0] == 0 else None)
        if kill and kill[0] == 0 and code == -signal.SIGKILL:
            return [], True, [trace]
        if code != 0:
            return [f"the recovery ({' '.join(args)}) ended with {code}: {log[-3:]}"], False, [trace]
        return [], False, [trace]

    # The checks every scenario shares.
    def restores(self, tool, folder, scratch, allowed, what):
        """Restores a copy of `folder` into a folder of its own: problems
        unless it gives one of the `allowed` hashes."""
        copy = os.path.join(scratch, "copy")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy, symlinks=True)
        out = os.path.join(scratch, "restored")
        fresh_folder(out)
        code, log = tool.run(copy, self.reader_args("restore") + ["--to", out, "--no-pause"])
        got = os.path.join(out, NAME)
        digest = sha256(got) if code == 0 and os.path.isfile(got) else None
        shutil.rmtree(copy, ignore_errors=True)
        if digest in allowed:
            return []
        return [f"{what}: " + ("nothing restores" if digest is None else "a restore gave other bytes") +
                f" (restore exit {code}: {log[-2:]})"]

    def intact(self, tool, folder, scratch):
        """CHECK calls the set intact, it restores the result's bytes and
        nothing is left over."""
        problems = []
        code, log = tool.run(folder, self.reader_args("check") + ["--no-pause"])
        if code != 0:
            problems.append(f"CHECK ends with {code}: {log[-2:]}")
        problems += self.restores(tool, folder, scratch, {self.result()}, "after the recovery")
        return problems + self.leftovers(folder)

    def leftovers(self, folder):
        """What is there beyond the set's share files, the file and a
        repair's one kept copy of a damaged share."""
        want = [NAME] if os.path.exists(os.path.join(folder, NAME)) else []
        for n in SHARES:
            prefix = f"{PLACES[n - 1]}/" if self.places else ""
            want += [f"{prefix}{folder_name(n)}/"] + [f"{prefix}{folder_name(n)}/{f}" for f in share_files(n)]
        if self.places:
            want += [f"{p}/" for p in PLACES]
        problems = []
        if self.damaged:
            kept = self.damaged[0] + ".replaced"
            want.append(kept)
            path = os.path.join(folder, kept)
            if not os.path.isfile(path) or sha256(path) != self.damaged[1]:
                problems.append(f"{kept}: not the damaged share's bytes")
        have = left_in(folder)
        extra = sorted(set(have) - set(want))
        missing = sorted(set(want) - set(have))
        if extra:
            problems.append(f"left over: {extra}")
        if missing:
            problems.append(f"missing: {missing}")
        return problems


class UpdateScenario(Scenario):
    def __init__(self, name, size, seed, places):
        super().__init__(name, size, seed)
        self.places = places

    def prepare(self, tool, folder):
        for p in PLACES if self.places else []:
            os.makedirs(os.path.join(folder, p))
        self.protect(tool, folder, self.earlier)
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(self.now)

    def command(self):
        return self.update_args(), None

    def restorable(self):
        return {sha256_of(self.earlier), sha256_of(self.now)}

    def result(self):
        return sha256_of(self.now)

    def judge(self, tool, folder, scratch):
        problems = super().judge(tool, folder, scratch)
        # A user who checks a killed update's set and follows its words.
        copy = os.path.join(scratch, "followed")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(folder, copy, symlinks=True)
        marked = [p for p in left_in(copy) if p.rstrip("/").endswith(MARKS)]
        code, log = tool.run(copy, self.reader_args("check") + ["--no-pause"])
        if code != (25 if marked else 0):
            problems.append(f"CHECK of a killed update's state ends with {code} (marked: {marked}): {log[-2:]}")
        code, log = tool.run(copy, self.reader_args("repair") + ["--no-pause"])
        if code != 0:
            problems.append(f"REPAIR of a killed update's state ends with {code}: {log[-3:]}")
        code, log = tool.run(copy, self.reader_args("check") + ["--no-pause"])
        if code != 0:
            problems.append(f"CHECK after REPAIR of a killed update's state ends with {code}: {log[-2:]}")
        problems += self.restores(tool, copy, scratch, self.restorable(), "after REPAIR of a killed update's state")
        left = [p for p in left_in(copy)
                if p.rstrip("/").endswith(MARKS + (".replaced",)) or is_temporary(p.rstrip("/").rsplit("/", 1)[-1])]
        if left:
            problems.append(f"left over after REPAIR of a killed update's state: {left}")
        shutil.rmtree(copy, ignore_errors=True)
        return problems


class RepairScenario(Scenario):
    def __init__(self, name, size, seed, damage):
        super().__init__(name, size, seed)
        self.damage = damage

    def prepare(self, tool, folder):
        self.protect(tool, folder, self.earlier)
        os.remove(os.path.join(folder, NAME))
        if self.damage == "share lost":
            os.remove(os.path.join(folder, folder_name(3), f"F310_{NAME}"))
        elif self.damage == "folder lost":
            shutil.rmtree(os.path.join(folder, folder_name(2)))
        else:
            share = f"{folder_name(2)}/F210_{NAME}"
            path = os.path.join(folder, share)
            with open(path, "r+b") as f:
                f.seek(1000)
                b = f.read(1)
                f.seek(1000)
                f.write(bytes([b[0] ^ 0x5A]))
            self.damaged = (share, sha256(path))

    def command(self):
        return self.reader_args("repair") + ["--no-pause"], None

    def restorable(self):
        return {sha256_of(self.earlier)}

    def result(self):
        return sha256_of(self.earlier)


class ProtectScenario(Scenario):
    def __init__(self, name, size, seed, places):
        super().__init__(name, size, seed)
        self.places = places

    def prepare(self, tool, folder):
        for p in PLACES if self.places else []:
            os.makedirs(os.path.join(folder, p))
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(self.earlier)

    def command(self):
        return self.protect_args(), None

    def restorable(self):
        return {sha256_of(self.earlier)}

    def result(self):
        return sha256_of(self.earlier)

    def judge(self, tool, folder, scratch):
        # Nothing restorable need be there yet; the original is untouched.
        if sha256(os.path.join(folder, NAME)) != sha256_of(self.earlier):
            return ["the original changed"]
        return []

    def recover(self, tool, folder, kill=None, trace_to=None):
        """The protection again; refused, the update its refusal names."""
        traces = []
        steps = [self.protect_args(), self.update_args()]
        for i, args in enumerate(steps):
            trace = trace_to(i) if trace_to else None
            traces.append(trace)
            step_kill = kill[1:] if kill and kill[0] == i else None
            code, log = tool.run(folder, args, trace=trace, kill=step_kill)
            if step_kill and code == -signal.SIGKILL:
                return [], True, traces
            if code == 0:
                return [], False, traces
            named = f"an update of {NAME} protects it again in"
            if i == 0 and code == 20 and any(named in e for e in log):
                continue
            return [f"the recovery ({' '.join(args)}) ended with {code}: {log[-3:]}"], False, traces
        return ["the update the refusal named did not end the refusals"], False, traces


class RestoreScenario(Scenario):
    """A restore over an existing file, by the variables, as the front-end
    runs it when the user says Replace."""

    def prepare(self, tool, folder):
        self.protect(tool, folder, self.earlier)
        with open(os.path.join(folder, NAME), "wb") as f:
            f.write(self.now)

    def command(self):
        return [], {"VESKOPERATION": "COMBINE", "VESKFILELIST": folder_name(1)}

    def restorable(self):
        return {sha256_of(self.earlier)}

    def result(self):
        return sha256_of(self.earlier)

    def judge(self, tool, folder, scratch):
        problems = []
        got = sha256(os.path.join(folder, NAME)) if os.path.isfile(os.path.join(folder, NAME)) else None
        if got not in (sha256_of(self.earlier), sha256_of(self.now)):
            problems.append("the existing file is neither untouched nor the whole restored file")
        # A kill in the moment between its link and its rename leaves the
        # restored file under a temporary name; nothing else.
        others = [p for p in left_in(folder) if not p.startswith("Vesk") and p != NAME and not is_temporary(p)]
        if others:
            problems.append(f"left beside the file: {others}")
        return problems + super().judge(tool, folder, scratch)

    def intact(self, tool, folder, scratch):
        problems = super().intact(tool, folder, scratch)
        if sha256(os.path.join(folder, NAME)) != sha256_of(self.earlier):
            problems.append("the restored file is not the protected one")
        return problems


def scenarios(size, seed):
    return [
        UpdateScenario("update beside the file", size, seed + 1, False),
        UpdateScenario("update in three places", size, seed + 2, True),
        RepairScenario("repair of a lost share", size, seed + 3, "share lost"),
        RepairScenario("repair of a lost share folder", size, seed + 4, "folder lost"),
        RepairScenario("repair of a damaged share", size, seed + 5, "share damaged"),
        # Large enough that the split's pass writes many blocks of each
        # share from its threads, so that the spread of the writes kills it
        # there too.
        ProtectScenario("protect beside the file", 8 * size, seed + 6, False),
        ProtectScenario("protect to three places", size, seed + 7, True),
        RestoreScenario("restore over an existing file", size, seed + 8),
    ]


# ------------------------------------------------------------------ the cases

_made = {}


def scenario_of(size, seed, index, damaged):
    """A worker's own copy of a scenario, made once per process from what
    makes it (rather than every job carrying its files' bytes)."""
    if (size, seed) not in _made:
        _made[(size, seed)] = scenarios(size, seed)
    s = _made[(size, seed)][index]
    s.damaged = damaged
    return s


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def run_case(job):
    """One kill point of one scenario: the killed state judged, the
    recovery traced, killed again at the second pass's points, and each
    recovery's result judged. Returns (label, problems, second-pass count)."""
    tool, made, start, work, point, second, seed = job
    scenario = scenario_of(*made)
    label = f"{scenario.name}: killed at {point[0]} #{point[1]}"
    case = os.path.join(work, f"{slug(scenario.name)}-{point[0]}-{point[1]}")
    fresh_folder(case)
    folder = os.path.join(case, "state")
    scratch = os.path.join(case, "scratch")
    os.makedirs(scratch)
    problems = []
    try:
        shutil.copytree(start, folder, symlinks=True)
        args, variables = scenario.command()
        code, log = tool.run(folder, args, variables, kill=point)
        if code != -signal.SIGKILL:
            # The run made fewer such calls this time (another thread's
            # timing); what it left is judged all the same.
            label += f" (not reached: exit {code})"
        problems += scenario.judge(tool, folder, scratch)
        killed_state = os.path.join(case, "killed")
        shutil.copytree(folder, killed_state, symlinks=True)
        traces = os.path.join(case, "traces")
        os.makedirs(traces)
        trouble, _, steps = scenario.recover(tool, folder, trace_to=lambda i: os.path.join(traces, f"step{i}"))
        problems += trouble or scenario.intact(tool, folder, scratch)
        # The second pass: the recovery killed at a sample of its own calls.
        later = [(i, p) for i, t in enumerate(steps) if t and os.path.exists(t) for p in points_of(t)]
        rng = random.Random(f"{seed}/{label}")
        chosen = rng.sample(later, min(second, len(later)))
        for step, (call, k) in chosen:
            shutil.rmtree(folder)
            shutil.copytree(killed_state, folder, symlinks=True)
            trouble, killed, _ = scenario.recover(tool, folder, kill=(step, call, k))
            where = f"recovery step {step + 1} killed at {call} #{k}"
            problems += [f"{where}: {p}" for p in trouble]
            problems += [f"{where}: {p}" for p in scenario.judge(tool, folder, scratch)]
            trouble, _, _ = scenario.recover(tool, folder)
            problems += [f"{where}, then recovered: {p}" for p in trouble or scenario.intact(tool, folder, scratch)]
        return label, problems, len(chosen)
    finally:
        if not problems:
            shutil.rmtree(case, ignore_errors=True)


def run_power_case(job):
    """One state a power cut leaves: judged by its bytes, mended by the
    recovery, and after the run's end already whole."""
    tool, made, case, final = job
    scenario = scenario_of(*made)
    label = f"{scenario.name}: {'a power cut after its end' if final else 'a power cut'} ({os.path.basename(case)})"
    folder = os.path.join(case, "state")
    scratch = os.path.join(case, "scratch")
    os.makedirs(scratch)
    problems = []
    try:
        if final:
            # The run said it was done: what it did must survive as it is.
            problems += [f"as the run left it: {p}" for p in scenario.intact(tool, folder, scratch)]
        problems += scenario.judge(tool, folder, scratch)
        trouble, _, _ = scenario.recover(tool, folder)
        problems += trouble or scenario.intact(tool, folder, scratch)
        return label, problems, 0
    finally:
        if not problems:
            shutil.rmtree(case, ignore_errors=True)


def power_cuts(tool, scenario, start, work):
    """The states a power cut can leave during the scenario's command, made
    on disk: (case folder, whether it is the state after the run's end)."""
    probe = os.path.join(work, "power-" + slug(scenario.name))
    shutil.copytree(start, probe, symlinks=True)
    trace = probe + ".trace"
    cmd, variables = scenario.command()
    code, log = tool.run(probe, cmd, variables, trace=trace, modelled=True)
    if code != 0:
        raise SystemExit(f"{scenario.name}: the command does not succeed under the model's trace ({code}): {log[-3:]}")
    model = PowerCut(start, probe).replay(trace)
    cases = []
    for i, state in enumerate(model.states):
        case = os.path.join(work, f"{slug(scenario.name)}-power-{i}")
        fresh_folder(case)
        model.make(state, os.path.join(case, "state"))
        cases.append((case, i == len(model.states) - 1))
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duonel", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--second", type=int, default=2,
                    help="how many of its own calls each recovery is killed at in the second pass")
    ap.add_argument("--size", type=int, default=700_000, help="the protected file's size in bytes")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--no-power", dest="power", action="store_false", help="leave out the modelled power cuts")
    ap.add_argument("only", nargs="*", help="scenarios whose names hold one of these words")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int(os.environ.get("TESSARON_SEED", random.randrange(1 << 32)))
    print(f"seed {seed} (--seed {seed} or TESSARON_SEED={seed} replays it)")
    work = fresh_folder(os.path.abspath(args.work))
    tool = Tool(args.duonel)

    jobs, power = [], []
    for index, s in enumerate(scenarios(args.size, seed)):
        if args.only and not any(word in s.name for word in args.only):
            continue
        start = os.path.join(work, "start-" + slug(s.name))
        os.makedirs(start)
        s.prepare(tool, start)
        # The run once, traced, for its calls; in a copy, so the start stays.
        probe = os.path.join(work, "probe-" + slug(s.name))
        shutil.copytree(start, probe, symlinks=True)
        trace = probe + ".trace"
        cmd, variables = s.command()
        code, log = tool.run(probe, cmd, variables, trace=trace)
        if code != 0:
            raise SystemExit(f"{s.name}: the command to kill does not succeed as it is ({code}): {log[-3:]}")
        points = points_of(trace)
        cuts = power_cuts(tool, s, start, work) if args.power else []
        print(f"{s.name}: {len(points)} kill points, {len(cuts)} states a power cut leaves")
        made = (args.size, seed, index, s.damaged)
        jobs += [(tool, made, start, work, p, args.second, seed) for p in points]
        power += [(tool, made, case, final) for case, final in cuts]

    failures = second = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for label, problems, n in pool.map(run_case, jobs):
            second += n
            if problems:
                failures += report(label, problems)
        for label, problems, _ in pool.map(run_power_case, power):
            if problems:
                failures += report(label, problems)
    print(f"{len(jobs)} kill points, {second} more in the recoveries they left, {len(power)} states a power cut "
          f"leaves, {failures} failed ({args.jobs} workers)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
