#!/usr/bin/env python3
"""The Debian package as lintian judges it: made by CPack from a build's
install rules (or given, as scripts/dist gives the one it made), it must
draw no error and no warning from `lintian -EvIL +pedantic`; its control
fields name a maintainer with an address and the libraries it needs; it
holds the command, its link, its manual page, its completion, its changelog
and its copyright file; its version is its changelog's; and the command's
name, the manual page's and the package's description agree.

    package_check.py --build BUILD-FOLDER      (makes the package first)
    package_check.py --deb PACKAGE.deb
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []

FILES = {
    "./usr/bin/duonel": "file",
    "./usr/bin/Duonel": "link duonel",
    "./usr/share/man/man1/duonel.1.gz": "file",
    "./usr/share/man/man1/Duonel.1.gz": "link duonel.1.gz",
    "./usr/share/bash-completion/completions/duonel": "file",
    "./usr/share/bash-completion/completions/Duonel": "link duonel",
    "./usr/share/doc/tessaron/changelog.gz": "file",
    "./usr/share/doc/tessaron/copyright": "file",
}


def made_from(build, scratch):
    """The package CPack makes from the build's install rules, in scratch."""
    p = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", scratch,
                        "-D", f"CPACK_OUTPUT_FILE_PREFIX={scratch}"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       text=True, check=False)
    if p.returncode != 0:
        raise SystemExit(f"cpack failed:\n{p.stdout}")
    debs = [os.path.join(scratch, n) for n in os.listdir(scratch) if n.endswith(".deb")]
    if len(debs) != 1:
        raise SystemExit(f"cpack made {debs}, not one package")
    return debs[0]


def lintian(deb):
    p = subprocess.run(["lintian", "-EvIL", "+pedantic", deb], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       check=False)
    for line in p.stdout.splitlines():
        if re.match(r"[EW]: ", line):
            failures.append(f"lintian: {line}")
    if p.returncode != 0 and not failures:
        failures.append(f"lintian ended with {p.returncode}: {p.stderr.strip()}")


def contents(deb):
    listing = subprocess.run(["dpkg-deb", "-c", deb], stdout=subprocess.PIPE, text=True, check=True).stdout
    found = {}
    for line in listing.splitlines():
        fields = line.split()
        kind = "link " + fields[-1] if line.startswith("l") else "folder" if line.startswith("d") else "file"
        found[fields[5]] = kind
    for path, kind in FILES.items():
        if found.get(path) != kind:
            failures.append(f"{path} is {found.get(path, 'not there')}, not {kind}")


def fields(deb, scratch):
    control = subprocess.run(["dpkg-deb", "-f", deb], stdout=subprocess.PIPE, text=True, check=True).stdout
    value = lambda name: (re.search(rf"^{name}: (.*)$", control, re.MULTILINE) or [None, ""])[1]  # noqa: E731
    if not re.fullmatch(r"[^<>]+ <[^@\s]+@[^@\s]+\.[a-z]+>", value("Maintainer")):
        failures.append(f"the maintainer has no address: {value('Maintainer')!r}")
    if "libgcrypt20" not in value("Depends"):
        failures.append(f"the package does not depend on libgcrypt20: {value('Depends')!r}")
    if "duonel" not in control:
        failures.append("the description does not name the command, duonel")
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    with gzip.open(os.path.join(root, "usr/share/doc/tessaron/changelog.gz"), "rt") as f:
        latest = f.readline()
    if not latest.startswith(f"{value('Package')} ({value('Version')}) "):
        failures.append(f"the changelog's latest entry {latest.strip()!r} is not version {value('Version')}")
    with gzip.open(os.path.join(root, "usr/share/man/man1/duonel.1.gz"), "rt") as f:
        page = f.read()
    if not re.search(r'^\.TH DUONEL 1 "\d{4}-\d\d-\d\d" ', page, re.MULTILINE) or "\nduonel \\- " not in page:
        failures.append("the manual page is not duonel(1), dated, with the command's NAME")
    with open(os.path.join(root, "usr/share/doc/tessaron/copyright")) as f:
        copyright_file = f.read()
    for names in ("CLI11", "libgcrypt", "LGPL-2.1", "BSD-3-clause"):
        if names not in copyright_file:
            failures.append(f"the copyright file does not tell of {names}")


def main():
    parser = argparse.ArgumentParser()
    given = parser.add_mutually_exclusive_group(required=True)
    given.add_argument("--build")
    given.add_argument("--deb")
    args = parser.parse_args()
    for program in ("lintian", "dpkg-deb", "cpack" if args.build else "dpkg-deb"):
        if not shutil.which(program):
            raise SystemExit(f"{program} is needed (scripts/setup installs it)")
    scratch = tempfile.mkdtemp(prefix="duonel-package-")
    try:
        deb = os.path.abspath(args.deb) if args.deb else made_from(args.build, scratch)
        lintian(deb)
        contents(deb)
        fields(deb, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for f in failures:
        print("FAIL", f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
