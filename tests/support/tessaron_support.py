"""What every Python test driver needs of the share tool: starting it
(natively, or through a wrapper such as Wine's), the names of a share set
and making one, hashing, what a run left in a folder, the calls a run made
as strace traced them, and a folder that another user can reach for the runs
made as that user.

A driver finds this module beside itself:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
"""
import hashlib
import os
import pwd
import re
import shlex
import shutil
import subprocess
import tempfile

# ------------------------------------------------------------ the temporaries

# The names the tool gives a staged file (a restored file, a share being
# written) while it is not yet in place, where the file system has no
# unnamed files or on Windows: the final name, ".part-" and 12 lower-case
# hexadecimal digits; where that would pass the 255 bytes a name may have,
# ".part-" and the digits alone. Nothing else the tool makes looks like one.
TEMPORARY = re.compile(r".*\.part-[0-9a-f]{12}", re.DOTALL)


def is_temporary(name):
    """Whether a file name is one the tool gives its staged files."""
    return TEMPORARY.fullmatch(name) is not None


def temporaries(root):
    """Every staged file the tool left under root, as paths."""
    out = []
    for folder, folders, files in os.walk(root):
        out += [os.path.join(folder, n) for n in files + folders if is_temporary(n)]
    return sorted(out)


def left_in(root):
    """What a run left in root: every file and folder under it, as sorted
    paths relative to root ("/" between folders, a folder's own path ending
    in "/")."""
    out = []
    for folder, folders, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        prefix = "" if rel == "." else rel.replace(os.sep, "/") + "/"
        out += [prefix + n + "/" for n in folders] + [prefix + n for n in files]
    return sorted(out)


# ------------------------------------------------------------- the share set

SHARES = (1, 2, 3)


def share_folder(n, name):
    """The name of share folder n of a file: its dots become underscores."""
    return f"Vesk{n}_{name.replace('.', '_')}"


def share_folders(name):
    return [share_folder(n, name) for n in SHARES]


def share_paths(name):
    """Each share of a file ("F1" file share 1, "S1" key share 1, ...) and its
    path relative to the folder that holds the share folders."""
    out = {}
    for n in SHARES:
        for kind in ("F", "S"):
            out[f"{kind}{n}"] = f"{share_folder(n, name)}/{kind}{n}10_{name}"
    return out


def shares_in(folder, name):
    """Which of a file's shares are files in folder, sorted ("F1", "S2", ...)."""
    return sorted(k for k, p in share_paths(name).items() if os.path.isfile(os.path.join(folder, p)))


def copy_share_set(source, target, name):
    """Copies a file's three share folders from source into target."""
    for f in share_folders(name):
        shutil.copytree(os.path.join(source, f), os.path.join(target, f))


def make_share_set(tool, folder, name, source=None):
    """Splits folder/name into its three share folders beside it; with
    source, folder/name is first made a link to it (a copy where a link
    cannot be). Returns the split's exit code and entries."""
    if source is not None:
        target = os.path.join(folder, name)
        try:
            os.link(source, target)
        except OSError:
            shutil.copyfile(source, target)
    p = tool.run(folder, operation("SPLIT", name))
    return p.returncode, entries(p.stdout)


def flip_byte(path, at):
    """Damages a file in place: inverts some bits of the byte at `at`."""
    with open(path, "r+b") as f:
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 0x5A]))


def report(label, problems):
    """Prints one case's line (and its problems); True when it failed."""
    print(f"{'ok' if not problems else 'FAILED':6} {label}")
    for p in problems:
        print("         " + p)
    return bool(problems)


# ------------------------------------------------------- traces of system calls

# The lines strace -f writes: a thread's id, then the call.
LINE = re.compile(r"^(?:\[pid\s+)?(\d+)\]?\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<([^>]*)>)?")


def split_args(text):
    """The arguments of one traced call: commas inside quotes or <...> do not
    separate."""
    out, cur, quote, angle = [], "", False, 0
    i = 0
    while i < len(text):
        c = text[i]
        if quote:
            cur += c
            if c == "\\":
                cur += text[i + 1]
                i += 1
            elif c == '"':
                quote = False
        elif c == '"':
            quote, cur = True, cur + c
        elif c == "<":
            angle, cur = angle + 1, cur + c
        elif c == ">":
            angle, cur = angle - 1, cur + c
        elif c == "," and not angle:
            out.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    if cur.strip():
        out.append(cur.strip())
    return out


def string_arg(a):
    return a[1:-1].encode("latin-1").decode("unicode_escape").encode("latin-1").decode("utf-8") if a.startswith('"') else None


def traced_calls(trace_path, with_thread=False):
    """The completed calls of a strace trace (strace -f -o), in order: (name,
    args, result, result's path), and the thread's id first with_thread. A
    call cut in two by another thread is joined again."""
    pending = {}
    with open(trace_path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            m = LINE.match(raw.rstrip("\n"))
            if not m:
                continue
            pid, text = m.groups()
            if text.endswith("<unfinished ...>"):
                pending[pid] = text[: -len("<unfinished ...>")].rstrip()
                continue
            r = re.match(r"^<\.\.\. (\w+) resumed>(.*)$", text)
            if r:
                text = pending.pop(pid, r.group(1) + "(") + r.group(2)
            c = CALL.match(text)
            if c:
                name, args, result, path = c.groups()
                call = (name, split_args(args), int(result), path)
                yield (pid,) + call if with_thread else call


# ------------------------------------------------------------------- hashing

def sha256(path):
    """The SHA-256 of a file's bytes, in hexadecimal, read a chunk at a time."""
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            h.update(chunk)
    return h.hexdigest()


def sha256_of(data):
    return hashlib.sha256(data).hexdigest()


# ------------------------------------------------------------------ the tool

def operation(word, target, **more):
    """The variables that ask the tool for one operation on one target."""
    return dict(VESKOPERATION=word, VESKFILELIST=target, **more)


def entries(out):
    """The messages of a log, each line without its 20-character header
    (the whole-program runner checks the headers itself)."""
    return [line[20:].decode("utf-8", "replace") for line in out.split(b"\n") if line]


class Tool:
    """One build of the share tool and the command that starts it.

    The tool reads its settings from variables named VESK...: a run sees only
    the ones it is given. A wrapper (Wine, an emulator) starts the tool; its
    program, given with a path, is made absolute, since runs happen in other
    folders."""

    def __init__(self, path, wrapper=(), label=None):
        self.path = os.path.abspath(path)
        self.wrapper = list(wrapper)
        if self.wrapper and "/" in self.wrapper[0]:
            self.wrapper[0] = os.path.abspath(self.wrapper[0])
        self.label = label or os.path.basename(self.path)
        self.wine_run = None
        self.prefix = None

    @classmethod
    def from_argument(cls, given):
        """A tool given as LABEL=PATH[,wrapper=COMMAND]; SystemExit with the
        reason when it is not one, or names no file."""
        label, eq, rest = given.partition("=")
        path, _, wrapper = rest.partition(",wrapper=")
        if not eq or not label or not path:
            raise SystemExit(f"--tool wants LABEL=PATH[,wrapper=COMMAND], got {given!r}")
        tool = cls(path, shlex.split(wrapper), label)
        if not os.path.isfile(tool.path):
            raise SystemExit(f"{label}: no share tool at {tool.path} (build it first)")
        return tool

    @classmethod
    def under_wine(cls, path, wine_run, prefix, label=None):
        """A Windows build started by scripts/wine-run in a prefix of its own."""
        wine_run, prefix = os.path.abspath(wine_run), os.path.abspath(prefix)
        tool = cls(path, [wine_run, "--prefix", prefix], label)
        tool.wine_run, tool.prefix = wine_run, prefix
        return tool

    @property
    def windows(self):
        return self.path.lower().endswith(".exe")

    @property
    def separator(self):
        """The tool's separator of path lists."""
        return ";" if self.windows else ":"

    def argv(self):
        return self.wrapper + [self.path]

    def shell_command(self):
        """The command that starts the tool, for a shell script."""
        return shlex.join(self.argv())

    def env(self, variables):
        env = {k: v for k, v in os.environ.items() if not k.startswith("VESK")}
        env.update(variables)
        return env

    def run(self, cwd, variables, timeout=600, **kw):
        """Runs the tool in cwd to its end; the timeout only guards against a
        hung run (subprocess.TimeoutExpired)."""
        return subprocess.run(self.argv(), cwd=cwd, env=self.env(variables), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, **kw)

    def start(self, cwd, variables, **kw):
        """Starts the tool in a process group of its own, so that a signal to
        the group reaches the tool and not only a wrapper that started it."""
        return subprocess.Popen(self.argv(), cwd=cwd, env=self.env(variables), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True, **kw)

    def make_prefix(self):
        """Under Wine: makes the prefix now and waits until its server has
        gone, so that a later run may start a server of its own (in another
        mount namespace, say)."""
        if not self.wine_run:
            return
        subprocess.run([self.wine_run, "--prefix", self.prefix, "cmd", "/c", "exit", "0"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([self.wine_run, "--prefix", self.prefix, "--stop"], check=True)
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=dict(os.environ, WINEPREFIX=self.prefix), check=False)

    def stop_command(self):
        """The command that ends the prefix's server, for a shell script;
        None natively."""
        return shlex.join([self.wine_run, "--prefix", self.prefix, "--stop"]) if self.wine_run else None

    def stop(self):
        """Ends the prefix's server (Wine); nothing natively."""
        if self.wine_run:
            subprocess.run([self.wine_run, "--prefix", self.prefix, "--stop"], check=False)


def fresh_folder(path):
    """An empty folder at path, whatever was there before."""
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


# ------------------------------------------------------ runs as another user

class Unreachable(Exception):
    """No scratch folder the other user can reach: the reason, in one line."""


class OtherUser:
    """Runs of a native tool as another user (as root). The build may sit in
    a folder that user cannot enter (a clone in a private temporary folder),
    so the tool is copied into a scratch folder of its own that every user
    can reach, and the runs' folders are made there too.

        try:
            other = OtherUser(tool)     # Unreachable: the reason to skip
        except Unreachable as e:
            ...
        with other:
            d = other.folder("case")
            other.run(d, operation("CHECK", ...))
    """

    def __init__(self, tool, user="nobody"):
        if tool.wrapper:
            raise Unreachable("runs as another user start the native tool itself, without a wrapper")
        try:
            self.user = pwd.getpwnam(user)
        except KeyError:
            raise Unreachable(f"this system has no user {user}") from None
        self.tool = tool
        self.root = None
        self.copy = None
        tried = []
        for parent in dict.fromkeys([tempfile.gettempdir(), "/tmp", "/var/tmp", "/dev/shm"]):
            if not os.path.isdir(parent):
                continue
            root = tempfile.mkdtemp(prefix="tessaron-as-another-user-", dir=parent)
            os.chmod(root, 0o755)
            # The tool is one program: the project's libraries are linked in,
            # the system's come from the system's folders.
            copy = os.path.join(root, os.path.basename(self.tool.path))
            shutil.copyfile(self.tool.path, copy)
            os.chmod(copy, 0o755)
            if self._can_start(copy):
                self.root, self.copy = root, copy
                return
            shutil.rmtree(root, ignore_errors=True)
            tried.append(parent)
        raise Unreachable(f"{user} cannot start a program in a scratch folder in any of {', '.join(tried)}")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        """Removes the scratch folder, the tool's copy and the runs' folders."""
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None

    def _demote(self):
        os.setgroups([])
        os.setgid(self.user.pw_gid)
        os.setuid(self.user.pw_uid)

    def _can_start(self, program):
        try:
            p = subprocess.run(["test", "-x", program], preexec_fn=self._demote, timeout=60,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            return False
        return p.returncode == 0

    def folder(self, label, mode=0o755):
        """A fresh folder in the scratch folder (the other user may enter it,
        and write in it only with mode 0o777)."""
        d = fresh_folder(os.path.join(self.root, label))
        os.chmod(d, mode)
        return d

    def run(self, cwd, variables, timeout=600, **kw):
        """Runs the tool's copy in cwd as the other user."""
        return subprocess.run([self.copy], cwd=cwd, env=self.tool.env(variables), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, preexec_fn=self._demote, **kw)
