#!/usr/bin/env python3
"""Checks a built Tessaron package by reading its tables with msiinfo and its
files with msiextract: product and maker, per-machine scope, the files and
the folder they go to, the "InstallPath" value, the Explorer verbs, the
upgrade rules, and that the package carries the very files it was built from
for the right processor.

    msi_check.py --msi PACKAGE --arch x86|x64 --version 1.0.0.1
                 --stage FOLDER [--frontend | --no-frontend]

Prints one line per failed check and ends with exit code 1 if any failed.
"""
import argparse
import hashlib
import pathlib
import struct
import subprocess
import sys
import tempfile

UPGRADE_CODE = "{6F828C56-4895-475E-80D5-EBF0FE26EF3C}"
INSTALL_KEY = r"SOFTWARE\Orvane Inc.\Tessaron"
PROTECT_KEY = r"SOFTWARE\Classes\*\shell\TessaronProtect"
RESTORE_KEY = r"SOFTWARE\Classes\Directory\shell\TessaronRestore"
RESTORE_TO_KEY = r"SOFTWARE\Classes\Directory\shell\TessaronRestoreTo"
CHECK_KEY = r"SOFTWARE\Classes\Directory\shell\TessaronCheck"
REPAIR_KEY = r"SOFTWARE\Classes\Directory\shell\TessaronRepair"
PLACES_KEY = r"SOFTWARE\Classes\*\shell\TessaronProtectPlaces"
HKLM = "2"
COMPONENT_64BIT = 0x100
UPGRADE_ONLY_DETECT = 0x2
UPGRADE_MIN_INCLUSIVE = 0x100
UPGRADE_MAX_INCLUSIVE = 0x200
PE_MACHINE = {"x86": 0x14C, "x64": 0x8664}
SHARE_TOOL_FILES = ["Duonel.exe", "libgcrypt-20.dll", "libgpg-error-0.dll"]
# The licence that goes beside each library shipped as a DLL, by library name.
LICENCES = {"LICENSE-libgcrypt.txt": "libgcrypt", "LICENSE-libgpg-error.txt": "libgpg-error"}


def table(msi, name):
    """The rows of one table as dicts; msiinfo prints the column names, their
    types and the key columns before the rows."""
    text = subprocess.run(["msiinfo", "export", str(msi), name], check=True,
                          capture_output=True, text=True).stdout
    lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def summary(msi):
    text = subprocess.run(["msiinfo", "suminfo", str(msi)], check=True,
                          capture_output=True, text=True).stdout
    return dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)


def pe_machine(path):
    data = path.read_bytes()
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset:pe_offset + 4] != b"PE\0\0":
        return None
    (machine,) = struct.unpack_from("<H", data, pe_offset + 4)
    return machine


def upgrade_row_matches(row, installed):
    """Whether an Upgrade row finds an installed version; Windows Installer
    compares the first three fields only."""
    def key(v):
        return tuple(int(x) for x in v.split(".")[:3])
    attrs = int(row["Attributes"])
    v = key(installed)
    if row["VersionMin"]:
        low = key(row["VersionMin"])
        if not (v >= low if attrs & UPGRADE_MIN_INCLUSIVE else v > low):
            return False
    if row["VersionMax"]:
        high = key(row["VersionMax"])
        if not (v <= high if attrs & UPGRADE_MAX_INCLUSIVE else v < high):
            return False
    return True


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class Checker:
    def __init__(self, msi, arch, version, stage, frontend):
        self.msi, self.arch, self.version = msi, arch, version
        self.stage, self.frontend = stage, frontend
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def run(self):
        self.props = {r["Property"]: r["Value"] for r in table(self.msi, "Property")}
        self.components = {r["Component"]: r for r in table(self.msi, "Component")}
        self.files = {r["File"]: r for r in table(self.msi, "File")}
        self.registry = table(self.msi, "Registry")
        self.in_feature = {r["Component_"] for r in table(self.msi, "FeatureComponents")}
        self.check_product()
        self.check_files()
        self.check_contents()
        self.check_install_path()
        self.check_verbs()
        self.check_upgrades()
        self.check_nothing_else()
        return self.failures

    def check_product(self):
        info = summary(self.msi)
        template = {"x86": "Intel;1033", "x64": "x64;1033"}[self.arch]
        self.expect(info.get("Template") == template,
                    f"summary Template is {info.get('Template')!r}, expected {template!r}")
        self.expect(info.get("Author") == "Orvane Inc.", f"summary Author is {info.get('Author')!r}")
        for name, value in [("ProductName", "Tessaron"), ("Manufacturer", "Orvane Inc."),
                            ("ProductVersion", self.version), ("ALLUSERS", "1"),
                            ("UpgradeCode", UPGRADE_CODE)]:
            self.expect(self.props.get(name) == value,
                        f"property {name} is {self.props.get(name)!r}, expected {value!r}")

    def component_ok(self, name, what):
        """The component exists, is installed by the feature and is 64-bit
        exactly in the 64-bit package."""
        comp = self.components.get(name)
        if comp is None:
            self.expect(False, f"{what}: no component {name}")
            return
        self.expect(name in self.in_feature, f"{what}: component {name} is in no feature")
        is64 = bool(int(comp["Attributes"]) & COMPONENT_64BIT)
        self.expect(is64 == (self.arch == "x64"),
                    f"{what}: component {name} is {'64' if is64 else '32'}-bit in the {self.arch} package")

    def check_files(self):
        dirs = {r["Directory"]: r for r in table(self.msi, "Directory")}
        install = dirs.get("INSTALLDIR", {})
        program_files = {"x86": "ProgramFilesFolder", "x64": "ProgramFiles64Folder"}[self.arch]
        self.expect(install.get("DefaultDir") == "Tessaron" and
                    install.get("Directory_Parent") == program_files and
                    dirs.get(program_files, {}).get("Directory_Parent") == "TARGETDIR",
                    f"INSTALLDIR is not [{program_files}]Tessaron: {install}")

        expected = sorted(SHARE_TOOL_FILES + list(LICENCES) + (["Tessaron.exe"] if self.frontend else []))
        names = sorted(r["FileName"] for r in self.files.values())
        self.expect(names == expected, f"files {names}, expected {expected}")
        for f in self.files.values():
            comp = self.components.get(f["Component_"], {})
            self.expect(comp.get("Directory_") == "INSTALLDIR",
                        f"{f['FileName']} goes to {comp.get('Directory_')}, not INSTALLDIR")
            self.component_ok(f["Component_"], f["FileName"])

    def check_contents(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["msiextract", "-C", tmp, str(self.msi)], check=True, capture_output=True)
            extracted = {p.name: p for p in pathlib.Path(tmp).rglob("*") if p.is_file()}
            for name in sorted(r["FileName"] for r in self.files.values()):
                got = extracted.get(name)
                if got is None:
                    self.expect(False, f"{name} is listed but not in the cabinet")
                    continue
                self.expect(sha256(got) == sha256(self.stage / name),
                            f"{name} in the package differs from {self.stage / name}")
                if name in LICENCES:
                    self.check_licence(name, got.read_bytes())
                    continue
                machine = pe_machine(got)
                self.expect(machine == PE_MACHINE[self.arch],
                            f"{name} is built for machine {machine:#x}, not {self.arch}")

    def check_licence(self, name, data):
        """A licence file names its library and DLL and holds the whole LGPL
        2.1, with Windows line ends throughout."""
        text = data.decode("utf-8", errors="replace")
        library = LICENCES[name]
        self.expect(f"is {library}, free software licensed under the GNU Lesser" in text,
                    f"{name} does not name {library}")
        self.expect("GNU LESSER GENERAL PUBLIC LICENSE" in text and "Version 2.1, February 1999" in text
                    and "END OF TERMS AND CONDITIONS" in text, f"{name} does not hold the whole LGPL 2.1")
        self.expect(data.count(b"\n") == data.count(b"\r\n") > 100, f"{name} has other than Windows line ends")

    def values(self, key):
        """The rows under one key of HKEY_LOCAL_MACHINE, by value name ('' is the default value)."""
        return {r["Name"]: r for r in self.registry if r["Key"] == key and r["Root"] == HKLM}

    def check_install_path(self):
        row = self.values(INSTALL_KEY).get("InstallPath")
        if row is None:
            self.expect(False, rf"no value HKLM\{INSTALL_KEY}\InstallPath")
            return
        # A value that begins with '#' would be a number or an expandable or
        # multi-string; anything else is written as a plain string.
        self.expect(row["Value"] == "[INSTALLDIR]", f"InstallPath is {row['Value']!r}, not the string [INSTALLDIR]")
        self.component_ok(row["Component_"], "InstallPath")

    def check_verbs(self):
        verb_rows = [r for r in self.registry if r["Key"].startswith("SOFTWARE\\Classes\\")]
        if not self.frontend:
            self.expect(not verb_rows, f"verbs without the front-end: {verb_rows}")
            return
        front_end_key = next((k for k, f in self.files.items() if f["FileName"] == "Tessaron.exe"), None)
        plain = f'"[#{front_end_key}]" "%1"'
        for key, text, command in [(PROTECT_KEY, "Protect with Tessaron", plain),
                                   (RESTORE_KEY, "Restore with Tessaron", plain),
                                   (RESTORE_TO_KEY, "Restore with Tessaron to...",
                                    f'"[#{front_end_key}]" /restore-to "%1"'),
                                   (CHECK_KEY, "Check with Tessaron", f'"[#{front_end_key}]" /check "%1"'),
                                   (REPAIR_KEY, "Repair with Tessaron", f'"[#{front_end_key}]" /repair "%1"'),
                                   (PLACES_KEY, "Protect to three places with Tessaron...",
                                    f'"[#{front_end_key}]" /places "%1"')]:
            verb, cmd = self.values(key), self.values(key + "\\command")
            self.expect(verb.get("", {}).get("Value") == text, rf"HKLM\{key} does not read {text!r}: {verb}")
            self.expect(cmd.get("", {}).get("Value") == command,
                        rf"HKLM\{key}\command is not {command!r}: {cmd}")
            for row in list(verb.values()) + list(cmd.values()):
                self.expect(row["Component_"] == self.files[front_end_key]["Component_"],
                            f"{key} is not installed and removed with Tessaron.exe")
        for key in (RESTORE_KEY, RESTORE_TO_KEY, CHECK_KEY, REPAIR_KEY):
            applies = self.values(key).get("AppliesTo", {}).get("Value")
            self.expect(applies == 'System.FileName:~<"Vesk"',
                        f"{key} applies to {applies!r}, not to folders named Vesk*")
        for key in (PROTECT_KEY, PLACES_KEY):
            self.expect("AppliesTo" not in self.values(key), f"{key} is limited by AppliesTo")
        keys = {r["Key"] for r in verb_rows}
        self.expect(keys == {PROTECT_KEY, PROTECT_KEY + "\\command", RESTORE_KEY, RESTORE_KEY + "\\command",
                             RESTORE_TO_KEY, RESTORE_TO_KEY + "\\command",
                             CHECK_KEY, CHECK_KEY + "\\command", REPAIR_KEY, REPAIR_KEY + "\\command",
                             PLACES_KEY, PLACES_KEY + "\\command"},
                    f"unexpected class keys: {sorted(keys)}")

    def check_upgrades(self):
        """Plays FindRelatedProducts for a few installed versions around this
        one: every version that is not newer in the first three fields (the
        only ones Windows Installer compares) is removed, every newer one stops
        the installation."""
        rows = [r for r in table(self.msi, "Upgrade") if r["UpgradeCode"] == UPGRADE_CODE]
        stoppers = {c["Condition"] for c in table(self.msi, "LaunchCondition")}
        major, minor, build = (int(x) for x in self.version.split(".")[:3])
        older = ["0.0.1.0", f"{major}.{minor}.{build}.0", self.version, f"{major}.{minor}.{build}.65535"]
        newer = [f"{major}.{minor}.{build + 1}.0", f"{major}.{minor + 1}.0.0", f"{major + 1}.0.0.0"]
        for installed in older + newer:
            found = [r for r in rows if upgrade_row_matches(r, installed)]
            removed = [r for r in found if not int(r["Attributes"]) & UPGRADE_ONLY_DETECT]
            stopped = [r for r in found if f"NOT {r['ActionProperty']}" in stoppers]
            if installed in older:
                self.expect(removed and not stopped, f"installed {installed} is not replaced: rows {found}")
            else:
                self.expect(stopped and not removed, f"installed {installed} is not kept: rows {found}")
        seq = {r["Action"]: int(r["Sequence"]) for r in table(self.msi, "InstallExecuteSequence")}
        self.expect("FindRelatedProducts" in seq, "FindRelatedProducts is not scheduled")
        self.expect(seq.get("InstallValidate", 0) < seq.get("RemoveExistingProducts", -1) < seq.get("InstallInitialize", 0),
                    f"RemoveExistingProducts is not between InstallValidate and InstallInitialize: {seq}")

    def check_nothing_else(self):
        # Uninstalling removes what the package installed and nothing more:
        # no custom code and no removal of files the package does not own.
        for name in ["CustomAction", "RemoveFile"]:
            rows = table(self.msi, name)
            self.expect(not rows, f"table {name} is not empty: {rows}")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--msi", required=True, type=pathlib.Path)
    p.add_argument("--arch", required=True, choices=["x86", "x64"])
    p.add_argument("--version", required=True)
    p.add_argument("--stage", required=True, type=pathlib.Path, help="the files the package was built from")
    p.add_argument("--frontend", action=argparse.BooleanOptionalAction, default=True)
    a = p.parse_args()
    failures = Checker(a.msi, a.arch, a.version, a.stage, a.frontend).run()
    for f in failures:
        print(f"msi_check: {a.msi.name}: {f}", file=sys.stderr)
    if not failures:
        print(f"msi_check: {a.msi.name}: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
