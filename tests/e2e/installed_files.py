#!/usr/bin/env python3
"""What the package installs: `cmake --install` puts the tool, its manual
page and its completion for bash under a prefix; the installed tool runs;
the manual page renders without a warning and says what --help and each
COMMAND --help say; the completion completes the commands, their options
and paths.

    installed_files.py CMAKE BUILD-FOLDER
"""
import os
import re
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
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS", "ENVIRONMENT"):
        if f" {section} " not in f" {shown} ":
            failures.append(f"the manual page has no {section}")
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
                    failures.append(f"{command or 'Duonel'} --help says what the manual page does not: {part!r}")


def completion(script):
    cases = [
        (["Duonel", "re"], "restore repair"),
        (["Duonel", "--"], "--help --version --no-pause"),
        (["Duonel", "protect", "--"], "--to --replace --no-pause --help"),
        (["Duonel", "restore", "x", "--w"], "--with"),
        (["Duonel", "update", "f", "--r"], ""),
        (["Duonel", "check", "sh"], "shares/"),
        (["Duonel", "protect", "sh"], "shares/ shown.txt"),
        (["Duonel", "protect", "f", "--to", "sh"], "shares/"),
    ]
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "shares"))
        open(os.path.join(folder, "shown.txt"), "w").close()
        for words_typed, expected in cases:
            line = " ".join(words_typed)
            program = (f"source {script!r}; COMP_WORDS=({' '.join(repr(w) for w in words_typed)}); "
                       f"COMP_CWORD={len(words_typed) - 1}; COMP_LINE={line!r}; COMP_POINT=${{#COMP_LINE}}; _Duonel; "
                       "for w in \"${COMPREPLY[@]}\"; do [[ -d $w ]] && w=$w/; printf '%s\\n' \"$w\"; done")
            got = subprocess.run(["bash", "-c", program], cwd=folder, stdout=subprocess.PIPE, text=True, check=False).stdout
            if sorted(got.split()) != sorted(expected.split()):
                failures.append(f"completing {line!r}: {sorted(got.split())}, not {sorted(expected.split())}")


def main():
    cmake, build = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix], stdout=subprocess.DEVNULL, check=True)
        tool = os.path.join(prefix, "bin", "Duonel")
        page = os.path.join(prefix, "share", "man", "man1", "Duonel.1")
        script = os.path.join(prefix, "share", "bash-completion", "completions", "Duonel")
        for path in (tool, page, script):
            if not os.path.isfile(path):
                failures.append(f"not installed: {os.path.relpath(path, prefix)}")
        if not failures:
            version = subprocess.run([tool, "--version"], stdout=subprocess.PIPE, text=True, check=False)
            if version.returncode != 0 or not version.stdout.startswith("Duonel "):
                failures.append(f"the installed tool: {version.returncode} {version.stdout!r}")
            manual_page(tool, page)
            completion(script)
    for f in failures:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
