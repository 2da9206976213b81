#!/usr/bin/env python3
"""A package under Wine, in a private prefix made afresh for the run: installed
silently with msiexec, used the way a user uses it, upgraded over older
versions, refused over a newer one, and uninstalled without a trace and
without touching the user's files.

    install_test.py --wine-run scripts/wine-run --prefix DIR --msi PACKAGE --arch x64|x86
                    --version V --stage FOLDER --older V=PACKAGE... --newer V=PACKAGE
                    --frontend|--no-frontend --runs verbs|share-tool|none
                    [--verb-driver installer_verb.exe] [--windows 64|32]

--runs says how the installed programs are used: "verbs" protects and restores
a file through the Explorer verbs and Tessaron.exe, on a display of our own
(Xvfb), with the driver playing the user; "share-tool" (a package without the
front-end) starts the share tool the way the front-end would; "none" is for
the 32-bit package in a 64-bit prefix, where 64-bit Wine cannot start 32-bit
programs on these machines.

--windows 32 installs in a 32-bit prefix (wine-run's 32-bit mode, under
emulation), as on 32-bit Windows: one registry view, and the package in
C:\Program Files.
"""
import argparse
import hashlib
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import unittest

INSTALL_KEY = r"HKLM\SOFTWARE\Orvane Inc.\Tessaron"
PROTECT_KEY = r"HKLM\SOFTWARE\Classes\*\shell\TessaronProtect"
RESTORE_KEY = r"HKLM\SOFTWARE\Classes\Directory\shell\TessaronRestore"
RESTORE_TO_KEY = r"HKLM\SOFTWARE\Classes\Directory\shell\TessaronRestoreTo"
CHECK_KEY = r"HKLM\SOFTWARE\Classes\Directory\shell\TessaronCheck"
REPAIR_KEY = r"HKLM\SOFTWARE\Classes\Directory\shell\TessaronRepair"
PLACES_KEY = r"HKLM\SOFTWARE\Classes\*\shell\TessaronProtectPlaces"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# Where each package installs, and the registry view its values land in (on
# 64-bit Windows a 32-bit package writes "InstallPath" under WOW6432Node).
INSTALL_DIR = {"x64": r"C:\Program Files\Tessaron", "x86": r"C:\Program Files (x86)\Tessaron"}
VIEW = {"x64": "/reg:64", "x86": "/reg:32"}
OTHER_VIEW = {"x64": "/reg:32", "x86": "/reg:64"}
# On 32-bit Windows: one registry view, which both flags name.
INSTALL_DIR_32 = r"C:\Program Files\Tessaron"
MSI_ERROR_INSTALL_FAILURE = 1603
WINESERVER = "/usr/lib/wine/wineserver"

# Windows Installer keeps its own books in these keys, and lists products for
# Add or Remove Programs in the last two; it leaves them behind, empty, after
# the last product is gone.
INSTALLER_BOOKKEEPING = (r"HKEY_LOCAL_MACHINE\Software\Classes\Installer",
                         r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer",
                         r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                         r"HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall")

args = None  # the command line, read in main()


def sha256(path):
    return hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()


class Wine:
    """scripts/wine-run in one prefix, with the conversions between the
    prefix's C: drive and the host's paths."""

    def __init__(self, wine_run, prefix, logs):
        self.wine_run, self.prefix, self.logs = wine_run, prefix, logs

    def run(self, *argv, cwd=None, env=None, check=True):
        full_env = dict(os.environ, **(env or {}))
        r = subprocess.run([str(self.wine_run), "--prefix", str(self.prefix), *argv], cwd=cwd,
                           env=full_env, capture_output=True, text=True, errors="replace", timeout=600)
        if check and r.returncode != 0:
            raise AssertionError(f"{argv} ended with {r.returncode}\n{r.stdout}\n{r.stderr}")
        return r

    def stop(self):
        subprocess.run([str(self.wine_run), "--prefix", str(self.prefix), "--stop"], check=False)

    @property
    def drive_c(self):
        return self.prefix / "drive_c"

    def host(self, windows_path):
        drive, _, rest = windows_path.partition(":\\")
        assert drive.upper() == "C", windows_path
        return self.drive_c.joinpath(*[p for p in rest.split("\\") if p])

    def windows(self, host_path):
        return "C:\\" + "\\".join(pathlib.Path(host_path).relative_to(self.drive_c).parts)

    def start(self):
        """Makes the prefix and keeps its wineserver and services up between
        the many short runs, which saves their start-up each time; stop() ends
        them. They are started with no pipes of ours, which they would keep
        open for their whole life. (wine-run's 32-bit mode does so itself.)"""
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
        subprocess.run([str(self.wine_run), "--prefix", str(self.prefix), "cmd", "/c", "exit 0"], **quiet)
        if args.windows == "32":
            return
        server_env = dict(os.environ, WINEPREFIX=str(self.prefix))
        subprocess.run([WINESERVER, "-w"], env=server_env, **quiet)  # until the first one has gone
        subprocess.run([WINESERVER, "-p"], env=server_env, **quiet)
        subprocess.run([str(self.wine_run), "--prefix", str(self.prefix), "cmd", "/c", "exit 0"], **quiet)

    def msiexec(self, *argv, log_name):
        """msiexec with a full log beside the test's output; returns its exit
        code as far as a host exit status carries it (the low byte)."""
        log = self.logs / log_name
        r = self.run("msiexec", *argv, "/qn", "/l*v", "Z:" + str(log).replace("/", "\\"), check=False)
        if r.returncode != 0:
            print(f"msiexec {argv} ended with {r.returncode}; log in {log}", file=sys.stderr)
        return r.returncode

    def reg_values(self, key, view):
        """The values of a registry key in one view (/reg:32 or /reg:64) as
        {name: (type, data)}, '' naming the default value; None when the key
        is missing."""
        r = self.run("reg", "query", key, view, check=False)
        if r.returncode != 0:
            return None
        values = {}
        for line in r.stdout.splitlines():
            m = re.match(r"^    (.*?)    (REG_\w+)(?:    (.*))?$", line)
            if m:
                name = "" if m.group(1) == "(Default)" else m.group(1)
                values[name] = (m.group(2), m.group(3) or "")
        return values

    def installed_products(self):
        """{product code: DisplayVersion} of every installed Tessaron, 32- or
        64-bit (each is listed in its own registry view)."""
        products = {}
        for view in ["/reg:64", "/reg:32"]:
            r = self.run("reg", "query", UNINSTALL_KEY, "/s", view, check=False)
            key, block = None, {}
            for line in r.stdout.splitlines() + ["HKEY_END"]:
                if line.startswith("HKEY_"):
                    if key and block.get("DisplayName") == "Tessaron":
                        products[key.rsplit("\\", 1)[1]] = block.get("DisplayVersion")
                    key, block = line.strip(), {}
                else:
                    m = re.match(r"^    (.*?)    REG_\w+    (.*)$", line)
                    if m:
                        block[m.group(1)] = m.group(2)
        return products

    def snapshot(self):
        """Every registry key and value of the software of the machine and of
        the user, and every path on C:, as sets of lines. (The rest of the
        registry is the system's: Wine adds display adapters there whenever a
        program starts.)"""
        lines = set()
        for hive in ["HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"]:
            out = self.logs / f"snapshot-{hive}.reg"
            self.run("regedit", "/E", "Z:" + str(out).replace("/", "\\"), hive + "\\Software")
            text = out.read_bytes().decode("utf-16").replace("\\\r\n", "").replace("\r\n", "\n")
            key = None
            for line in text.splitlines():
                if line.startswith("["):
                    key = line[1:-1]
                    lines.add(key)
                elif line and key and not line.startswith("#"):
                    lines.add(f"{key} | {line}")
        paths = {str(p.relative_to(self.drive_c)) for p in self.drive_c.rglob("*")}
        return lines, paths


def start_display():
    """An Xvfb display of our own, for the run's whole life; Xvfb picks a free
    number and writes it to the descriptor it is given."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb gave no display")
    return xvfb, ":" + number


def end_process(process):
    process.kill()
    process.wait()


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.logs = args.prefix.parent / "logs"
        shutil.rmtree(args.prefix, ignore_errors=True)
        shutil.rmtree(cls.logs, ignore_errors=True)
        cls.logs.mkdir(parents=True)
        if args.runs == "verbs":
            xvfb, os.environ["DISPLAY"] = start_display()
            os.environ.pop("WAYLAND_DISPLAY", None)
            cls.addClassCleanup(end_process, xvfb)
        cls.wine = Wine(args.wine_run, args.prefix, cls.logs)
        cls.addClassCleanup(cls.wine.stop)
        cls.wine.start()
        cls.documents = cls.wine.drive_c / "users" / "Public" / "Documents" / "Tessaron test"
        cls.install_dir = INSTALL_DIR_32 if args.windows == "32" else INSTALL_DIR[args.arch]

    def setUp(self):
        self.assertEqual(self.wine.installed_products(), {}, "a package is still installed")
        self.addCleanup(self.uninstall_everything)

    def uninstall_everything(self):
        for code in self.wine.installed_products():
            self.wine.msiexec("/x", code, log_name=f"cleanup-{code}.log")

    def install(self, package, log_name):
        return self.wine.msiexec("/i", "Z:" + str(package).replace("/", "\\"), log_name=log_name)

    # -- what the user sees after installing ---------------------------------

    def assert_installed(self, version):
        self.assertEqual(list(self.wine.installed_products().values()), [version])
        folder = self.wine.host(self.install_dir)
        expected = ["Duonel.exe", "libgcrypt-20.dll", "libgpg-error-0.dll",
                    "LICENSE-libgcrypt.txt", "LICENSE-libgpg-error.txt"]
        if args.frontend:
            expected.append("Tessaron.exe")
        self.assertEqual(sorted(p.name for p in folder.iterdir()), sorted(expected))
        for name in expected:
            self.assertEqual(sha256(folder / name), sha256(args.stage / name), name)
        self.assertEqual(self.wine.reg_values(INSTALL_KEY, VIEW[args.arch]),
                         {"InstallPath": ("REG_SZ", self.install_dir + "\\")})
        if args.windows == "64":
            self.assertIsNone(self.wine.reg_values(INSTALL_KEY, OTHER_VIEW[args.arch]))

    def assert_verbs(self):
        # Read in the package's own view. On Windows 7 and later HKLM\SOFTWARE\Classes
        # is one key in both views, so Explorer sees a 32-bit package's verbs; Wine
        # keeps a separate WOW6432Node copy of it for 32-bit writers.
        view = VIEW[args.arch]
        if not args.frontend:
            self.assertIsNone(self.wine.reg_values(PROTECT_KEY, view))
            self.assertIsNone(self.wine.reg_values(RESTORE_KEY, view))
            self.assertIsNone(self.wine.reg_values(RESTORE_TO_KEY, view))
            self.assertIsNone(self.wine.reg_values(CHECK_KEY, view))
            self.assertIsNone(self.wine.reg_values(REPAIR_KEY, view))
            self.assertIsNone(self.wine.reg_values(PLACES_KEY, view))
            return
        front_end = self.install_dir + r"\Tessaron.exe"
        command = {"": ("REG_SZ", f'"{front_end}" "%1"')}
        self.assertEqual(self.wine.reg_values(PROTECT_KEY, view), {
            "": ("REG_SZ", "Protect with Tessaron"), "Icon": ("REG_SZ", front_end + ",0")})
        self.assertEqual(self.wine.reg_values(PROTECT_KEY + r"\command", view), command)
        self.assertEqual(self.wine.reg_values(RESTORE_KEY, view), {
            "": ("REG_SZ", "Restore with Tessaron"), "Icon": ("REG_SZ", front_end + ",0"),
            "AppliesTo": ("REG_SZ", 'System.FileName:~<"Vesk"')})
        self.assertEqual(self.wine.reg_values(RESTORE_KEY + r"\command", view), command)
        self.assertEqual(self.wine.reg_values(RESTORE_TO_KEY, view), {
            "": ("REG_SZ", "Restore with Tessaron to..."), "Icon": ("REG_SZ", front_end + ",0"),
            "AppliesTo": ("REG_SZ", 'System.FileName:~<"Vesk"')})
        self.assertEqual(self.wine.reg_values(RESTORE_TO_KEY + r"\command", view),
                         {"": ("REG_SZ", f'"{front_end}" /restore-to "%1"')})
        self.assertEqual(self.wine.reg_values(CHECK_KEY, view), {
            "": ("REG_SZ", "Check with Tessaron"), "Icon": ("REG_SZ", front_end + ",0"),
            "AppliesTo": ("REG_SZ", 'System.FileName:~<"Vesk"')})
        self.assertEqual(self.wine.reg_values(CHECK_KEY + r"\command", view),
                         {"": ("REG_SZ", f'"{front_end}" /check "%1"')})
        self.assertEqual(self.wine.reg_values(REPAIR_KEY, view), {
            "": ("REG_SZ", "Repair with Tessaron"), "Icon": ("REG_SZ", front_end + ",0"),
            "AppliesTo": ("REG_SZ", 'System.FileName:~<"Vesk"')})
        self.assertEqual(self.wine.reg_values(REPAIR_KEY + r"\command", view),
                         {"": ("REG_SZ", f'"{front_end}" /repair "%1"')})
        self.assertEqual(self.wine.reg_values(PLACES_KEY, view), {
            "": ("REG_SZ", "Protect to three places with Tessaron..."), "Icon": ("REG_SZ", front_end + ",0")})
        self.assertEqual(self.wine.reg_values(PLACES_KEY + r"\command", view),
                         {"": ("REG_SZ", f'"{front_end}" /places "%1"')})

    # -- using the installed programs ----------------------------------------

    def start_on(self, target):
        """Does what a user of the installed package does with a path: the
        Explorer verb for a file or a folder, which starts Tessaron.exe, which
        finds the share tool through "InstallPath"."""
        is_folder = self.wine.host(target).is_dir()
        if args.runs == "verbs":
            verb = "TessaronRestore" if is_folder else "TessaronProtect"
            r = self.wine.run(str(args.verb_driver), verb, target, check=False)
            print(f"{verb}: {r.stdout.splitlines()[0] if r.stdout else ''}")
            self.assertEqual(r.returncode, 0, f"{verb} {target}:\n{r.stdout}{r.stderr}")
            return
        # Without the front-end: the share tool as the front-end starts it,
        # from the folder "InstallPath" names, in the target's folder, with
        # the operation and the target's name.
        install_path = self.wine.reg_values(INSTALL_KEY, VIEW[args.arch])["InstallPath"][1]
        tool = install_path + "\\Duonel.exe"  # the front-end's "%s\Duonel.exe", used unchanged
        folder, name = target.rsplit("\\", 1)
        operation = "COMBINE" if is_folder else "SPLIT"
        r = self.wine.run(tool, cwd=self.wine.host(folder), check=False,
                          env={"VESKOPERATION": operation, "VESKFILELIST": name})
        self.assertEqual(r.returncode, 0, f"{operation} {target}:\n{r.stdout}")

    def protect_and_restore(self):
        """Protects a file, loses it and one share folder, and restores it
        from another share folder."""
        name = "annual report 2024.final.pdf"
        seed = random.randrange(1 << 32)
        print(f"test file seed {seed}")
        original = random.Random(seed).randbytes(300_000)
        (self.documents / name).write_bytes(original)

        self.start_on(self.wine.windows(self.documents / name))
        shares = [f"Vesk{i}_{name.replace('.', '_')}" for i in (1, 2, 3)]
        self.assertEqual(sorted(p.name for p in self.documents.iterdir()), sorted([name] + shares))
        self.assertEqual((self.documents / name).read_bytes(), original, "protecting changed the file")

        (self.documents / name).unlink()
        shutil.rmtree(self.documents / shares[0])
        self.start_on(self.wine.windows(self.documents / shares[1]))
        self.assertEqual((self.documents / name).read_bytes(), original)

        if args.runs == "verbs":
            # The check verb on what is left: two share folders of three.
            r = self.wine.run(str(args.verb_driver), "TessaronCheck",
                              self.wine.windows(self.documents / shares[2]), check=False)
            print(f"TessaronCheck: {r.stdout.splitlines()[0] if r.stdout else ''}")
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            self.assertIn(f"Tessaron: {name} can still be restored, but not every share folder is intact\n"
                          f"Share folder 1 is missing: {shares[0]}\n", r.stdout)

    def user_files(self):
        return {str(p.relative_to(self.documents)): sha256(p) if p.is_file() else None
                for p in self.documents.rglob("*")}

    # -- the tests ------------------------------------------------------------

    def test_install_protect_restore_uninstall(self):
        registry_before, paths_before = self.wine.snapshot()

        self.assertEqual(self.install(args.msi, "install.log"), 0)
        self.assert_installed(args.version)
        self.assert_verbs()

        shutil.rmtree(self.documents, ignore_errors=True)
        self.documents.mkdir(parents=True)
        if args.runs == "none":
            print("32-bit programs cannot run in a 64-bit prefix here: no protect and restore")
            (self.documents / "notes.txt").write_text("a file of the user's")
        else:
            self.protect_and_restore()
        user_files = self.user_files()

        self.assertEqual(self.wine.msiexec("/x", "Z:" + str(args.msi).replace("/", "\\"),
                                           log_name="uninstall.log"), 0)
        self.assertEqual(self.wine.installed_products(), {})
        self.assertEqual(self.user_files(), user_files, "uninstalling changed the user's files")

        registry_after, paths_after = self.wine.snapshot()
        user_folder = str(self.documents.relative_to(self.wine.drive_c))
        self.maxDiff = None
        left = sorted(line for line in registry_after - registry_before
                      if not (line.startswith(INSTALLER_BOOKKEEPING) and " | " not in line))
        self.assertEqual(left, [], "uninstalling left registry keys or values behind")
        self.assertEqual(sorted(registry_before - registry_after), [], "uninstalling removed registry entries it had not made")
        left = sorted(p for p in paths_after - paths_before
                      if not p.startswith(user_folder) and not
                      (p == os.path.join("windows", "Installer") and not any((self.wine.drive_c / p).iterdir())))
        self.assertEqual(left, [], "uninstalling left files behind")
        self.assertEqual(sorted(paths_before - paths_after), [])

    def test_upgrade_replaces_older_versions(self):
        for version, package in args.older:
            with self.subTest(installed=version):
                self.assertEqual(self.install(package, f"install-{version}.log"), 0)
                self.assert_installed(version)
                self.assertEqual(self.install(args.msi, f"upgrade-from-{version}.log"), 0)
                self.assert_installed(args.version)
                self.assert_verbs()
                self.uninstall_everything()
                self.assertEqual(self.wine.installed_products(), {})
                self.assertIsNone(self.wine.reg_values(INSTALL_KEY, VIEW[args.arch]))
                self.assertFalse(self.wine.host(self.install_dir).exists())

    def test_newer_version_is_kept(self):
        version, package = args.newer
        self.assertEqual(self.install(package, f"install-{version}.log"), 0)
        self.assertEqual(self.install(args.msi, f"downgrade-to-{args.version}.log"), MSI_ERROR_INSTALL_FAILURE & 0xFF)
        self.assert_installed(version)


def version_and_package(text):
    version, _, package = text.partition("=")
    return version, pathlib.Path(package)


def main():
    global args
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--wine-run", required=True, type=pathlib.Path)
    p.add_argument("--prefix", required=True, type=pathlib.Path)
    p.add_argument("--msi", required=True, type=pathlib.Path)
    p.add_argument("--version", required=True)
    p.add_argument("--stage", required=True, type=pathlib.Path)
    p.add_argument("--older", required=True, nargs="+", type=version_and_package)
    p.add_argument("--newer", required=True, type=version_and_package)
    p.add_argument("--arch", required=True, choices=["x64", "x86"])
    p.add_argument("--frontend", action=argparse.BooleanOptionalAction, required=True,
                   help="whether the package holds Tessaron.exe and the verbs")
    p.add_argument("--runs", required=True, choices=["verbs", "share-tool", "none"])
    p.add_argument("--verb-driver", type=pathlib.Path)
    p.add_argument("--windows", choices=["64", "32"], default="64", help="the prefix's Windows")
    args, rest = p.parse_known_args()
    if args.runs == "verbs" and (args.verb_driver is None or not args.frontend):
        p.error("--runs verbs needs the front-end and --verb-driver")
    if args.windows == "32":
        if args.arch != "x86":
            p.error("--windows 32 takes the x86 package")
        os.environ["WINE_RUN_ARCH"] = "win32"
    args.prefix = args.prefix.resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
