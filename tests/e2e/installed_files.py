#!/usr/bin/env python3
"""What the package installs: `cmake --install` puts the command duonel
(with Duonel, the name it had, as a link to it), its manual page, compressed,
its completion for bash under both names, and the changelog and copyright
file under a prefix; the installed command runs by either name; the manual
page renders without a warning, is dated, has its examples and its see also,
and says what --help and each COMMAND --help say; the completion completes
the commands, their options, and paths, quoted as the shell reads them back,
after "--to=" and after "--" too, in an interactive shell on a
pseudo-terminal as a user types.

    installed_files.py CMAKE BUILD-FOLDER
"""
import os
import pty
import re
import select
import shlex
import subprocess
import sys
import tempfile

failures = []


def words(text):
    return " ".join(text.split())


def manual_page(tool, page):
    env = dict(os.environ, MANWIDTH="2000", LC_ALL="C.UTF-8")
    p = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True, check=False)
    if p.returncode != 0 or p.stderr:
        failures.append(f"man -l {page}: exit code {p.returncode}, {p.stderr}")
        return
    shown = words(re.sub(r".\x08", "", p.stdout))
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES",
                    "SEE ALSO"):
        if f" {section} " not in f" {shown} ":
            failures.append(f"the manual page has no {section}")
    if not shown.startswith("DUONEL(1) ") or not re.search(r" \d{4}-\d\d-\d\d DUONEL\(1\)$", shown):
        failures.append(f"the manual page is not duonel(1) with a date: {shown[:40]!r} ... {shown[-40:]!r}")
    if " duonel - protect one file" not in shown:
        failures.append("the manual page's NAME is not the command's")
    for command in ("", "protect", "restore", "check", "repair", "update"):
        helped = subprocess.run([tool] + ([command] if command else []) + ["--help"], stdout=subprocess.PIPE,
                                text=True, check=True).stdout
        # Every paragraph, usage line, term and explanation of the help is
        # on the page, in the same words.
        for block in re.split(r"\n\s*\n", helped):
            for part in re.split(r"\n(?=  \S)|(?<=:)\n|  {2,}", block):
                part = words(part.removeprefix("Usage: "))
                if part.endswith(":"):
                    part = part[:-1]
                if part and part.lower() not in shown.lower():
                    failures.append(f"{command or 'duonel'} --help says what the manual page does not: {part!r}")


# What the completion offers for the words typed, the last one being
# completed; folders end with "/".
COMPLETIONS = [
    (["duonel", "re"], ["restore", "repair"]),
    (["duonel", "--"], ["--help", "--version", "--quiet", "--pause", "--no-pause"]),
    (["duonel", "protect", "--"], ["--to", "--replace", "--same-place", "--name", "--quiet", "--pause", "--no-pause",
                                   "--help"]),
    (["duonel", "restore", "x", "--"], ["--with", "--to", "--force", "--quiet", "--pause", "--no-pause", "--help"]),
    (["duonel", "restore", "x", "--w"], ["--with"]),
    (["duonel", "update", "f", "--r"], []),
    (["duonel", "check", "sh"], ["shares/"]),
    (["duonel", "protect", "sh"], ["shares/", "shown.txt"]),
    (["duonel", "protect", "f", "--to", "sh"], ["shares/"]),
    (["duonel", "protect", "f", "--to", "a", "b", "sh"], ["shares/"]),
    (["duonel", "protect", "f", "--to", "a", "b", "c", "sh"], ["shares/", "shown.txt"]),
    (["duonel", "protect", "-", "--name", "sh"], []),
    # One candidate per name, blanks and all.
    (["duonel", "protect", "my"], ["my report.pdf", "my's notes.txt"]),
    # After "--", files and folders whatever they begin with.
    (["duonel", "protect", "--", "-d"], ["-draft.pdf"]),
    (["duonel", "restore", "--", "-"], ["-shares/"]),
    # "--to=" and "--with=", cut by the shell at "=" or not.
    (["duonel", "protect", "f", "--to", "=", "sh"], ["shares/"]),
    (["duonel", "protect", "f", "--to", "="], ["shares/", "-shares/"]),
    (["duonel", "check", "x", "--with=sh"], ["shares/"]),
    (["Duonel", "check", "sh"], ["shares/"]),
]

# What an interactive shell makes of the line when Tab is pressed at its end
# and the line is run: the arguments that reach the command. The word typed
# is read as the shell reads it, its quotes and escapes taken away.
TYPED = [
    ("duonel protect my\\ r\t", ["protect", "my report.pdf"]),
    ("duonel protect my\\'s\t", ["protect", "my's notes.txt"]),
    ("duonel protect 'my r\t", ["protect", "my report.pdf"]),
    ('duonel protect "my r\t', ["protect", "my report.pdf"]),
    ("duonel protect f --to=sh\t", ["protect", "f", "--to=shares/"]),
    ("duonel protect -- -dr\t", ["protect", "--", "-draft.pdf"]),
    ("Duonel restore sh\t", ["restore", "shares/"]),
]


def tree(folder):
    for name in ("shares", "-shares"):
        os.mkdir(os.path.join(folder, name))
    for name in ("shown.txt", "my report.pdf", "my's notes.txt", "-draft.pdf"):
        open(os.path.join(folder, name), "w").close()


def completion(script):
    with tempfile.TemporaryDirectory() as folder:
        tree(folder)
        for typed, expected in COMPLETIONS:
            line = " ".join(typed)
            program = (f"source {script!r}; COMP_WORDS=({' '.join(shlex.quote(w) for w in typed)}); "
                       f"COMP_CWORD={len(typed) - 1}; COMP_LINE={line!r}; COMP_POINT=${{#COMP_LINE}}; _duonel; "
                       "for w in \"${COMPREPLY[@]}\"; do [[ -d $w ]] && w=$w/; printf '%s\\n' \"$w\"; done")
            got = subprocess.run(["bash", "-c", program], cwd=folder, stdout=subprocess.PIPE, text=True, check=False).stdout
            if sorted(got.splitlines()) != sorted(expected):
                failures.append(f"completing {line!r}: {sorted(got.splitlines())}, not {sorted(expected)}")
        interactive(script, folder)


def interactive(script, folder):
    """Each line of TYPED in an interactive bash on a pseudo-terminal, with
    duonel and Duonel as functions that print their arguments."""
    leader, follower = pty.openpty()
    env = dict(os.environ, TERM="dumb", INPUTRC="/dev/null", HISTFILE="/dev/null", PS1="$ ")
    p = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], cwd=folder, env=env, stdin=follower, stdout=follower,
                         stderr=follower, start_new_session=True)
    os.close(follower)
    setup = (f"source {script!r}; duonel() {{ printf '<%s>' \"$@\"; echo; }}; Duonel() {{ duonel \"$@\"; }}; "
             "bind 'set show-all-if-ambiguous on' 2>/dev/null\n")
    lines = [setup] + [t + "\n" for t, _ in TYPED] + ["exit\n"]
    for line in lines:
        os.write(leader, line.encode())
    got = b""
    while True:
        ready, _, _ = select.select([leader], [], [], 60)
        if not ready:
            p.kill()
            failures.append("the interactive shell never ended")
            break
        try:
            data = os.read(leader, 65536)
        except OSError:
            data = b""
        if not data:
            break
        got += data
    p.wait()
    os.close(leader)
    printed = re.findall(r"^((?:<[^>\r\n]*>)+)\r?$", got.decode(errors="replace"), re.MULTILINE)
    for (typed, expected), line in zip(TYPED, printed + [""] * len(TYPED)):
        arguments = re.findall(r"<([^>]*)>", line)
        if arguments != expected:
            failures.append(f"typing {typed!r} and Tab runs duonel with {arguments}, not {expected}")


def main():
    cmake, build = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], stdout=subprocess.DEVNULL, check=True)
        at = lambda *parts: os.path.join(prefix, *parts)  # noqa: E731
        tool = at("bin", "duonel")
        page = at("share", "man", "man1", "duonel.1.gz")
        script = at("share", "bash-completion", "completions", "duonel")
        for path in (tool, page, script, at("share", "doc", "tessaron", "changelog.gz"),
                     at("share", "doc", "tessaron", "copyright")):
            if not os.path.isfile(path) or os.path.islink(path):
                failures.append(f"not installed as a file: {os.path.relpath(path, prefix)}")
        for path, target in ((at("bin", "Duonel"), "duonel"), (at("share", "man", "man1", "Duonel.1.gz"), "duonel.1.gz"),
                             (at("share", "bash-completion", "completions", "Duonel"), "duonel")):
            if not os.path.islink(path) or os.readlink(path) != target:
                failures.append(f"{os.path.relpath(path, prefix)} is not a link to {target}")
        if not failures:
            for name in ("duonel", "Duonel"):
                version = subprocess.run([at("bin", name), "--version"], stdout=subprocess.PIPE, text=True, check=False)
                if version.returncode != 0 or not re.fullmatch(r"duonel \d+(\.\d+)+\n", version.stdout):
                    failures.append(f"the installed {name}: {version.returncode} {version.stdout!r}")
            manual_page(tool, page)
            completion(script)
    for f in failures:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
