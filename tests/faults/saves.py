#!/usr/bin/env python3
"""Saves that cannot be written, and saves killed half-way.

Into a full device and into a read-only file system, every kind of save (a
circuit, a listing, a plot file, a PNG copy) prints one line that names the
file and the system's reason, and leaves every old file byte for byte as it
was, with no file added. A save killed (SIGKILL) at a random moment leaves the
old file or the complete new one, never a torn file; this is repeated KILLS
times.

The full device and the read-only file system are small tmpfs mounts in a
mount namespace of this test's own (unshare); where none can be made, the
device tests are skipped (status 77) after the kill loop has run.

Usage: saves.py BUILD_DIR EXAMPLES_DIR [KILLS]
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD, EXAMPLES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
KILLS = int(sys.argv[3]) if len(sys.argv) > 3 else 300
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def run(program, stdin, cwd, args=()):
    p = subprocess.run([os.path.join(BUILD, program), *args], input=stdin.encode(), cwd=cwd,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace") + p.stderr.decode("utf-8", "replace")


def snapshot(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


# program, arguments, answers, the file the save writes, what the run saves
SAVES = [
    ("zarbdc", [], "\nL\nDIVIDER\nS\nDIVIDER\nY\nX\n", "DIVIDER.CDC", "circuit"),
    ("zarbdc", [], "\nL\nDIVIDER\nR\nW\nDIVIDER\nY\n\nX\n", "DIVIDER.LST", "listing"),
    ("zarbtr", [], "\nL\nRCSTEP\nS\nRCSTEP\nY\nX\n", "RCSTEP.CTR", "transient circuit"),
    # A plot save that failed waits for RETURN at a terminal only, so a script reads on in step.
    ("zarbtf", [], "\nL\nRCLOW\nR\nF\n10 1e5\nN\n\nS\nLOWPASS\nY\nX\nX\n", "LOWPASS.PTF", "plot file"),
    ("zarbtf", ["--png", "png"], "\nL\nRCLOW\nR\nF\n10 1e5\nN\n\n\nX\nX\n", "png/plot-002.png", "PNG copy"),
    ("zarbtf", ["--png", "new/png"], "\nL\nRCLOW\nR\nF\n10 1e5\nN\n\n\nX\nX\n", "new/png", "PNG folder"),
]


def populate(folder):
    for name in ("DIVIDER.CDC", "RCSTEP.CTR", "RCLOW.CTF", "LOWPASS.PTF"):
        shutil.copy(os.path.join(EXAMPLES, name), folder)
    with open(os.path.join(folder, "DIVIDER.LST"), "w") as f:
        f.write("an old listing\n")
    os.mkdir(os.path.join(folder, "png"))
    with open(os.path.join(folder, "png", "plot-001.png"), "wb") as f:
        f.write(b"an old picture")


def fill(folder):
    """Writes a filler file until the device has no byte left."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
        for size in (65536, 4096, 1):
            try:
                while True:
                    f.write(b"\0" * size)
            except OSError:
                pass


def device_tests(base):
    full, readonly = os.path.join(base, "full"), os.path.join(base, "readonly")
    for folder in (full, readonly):
        os.mkdir(folder)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", folder], check=True)
        populate(folder)
    fill(full)
    subprocess.run(["mount", "-o", "remount,ro", readonly], check=True)
    for folder, reason in ((full, "No space left on device"), (readonly, "Read-only file system")):
        for program, args, answers, target, what in SAVES:
            before = snapshot(folder)
            status, out = run(program, answers, folder, args)
            lines = [line for line in out.splitlines() if reason in line]
            where = f"{what} into a {'full device' if folder == full else 'read-only file system'}"
            check(len(lines) == 1 and os.path.basename(target) in lines[0],
                  f"{where}: one line with the file and the reason {lines}")
            check(snapshot(folder) == before, f"{where}: every old file as it was, none added")
            check(status == 0, f"{where}: the program goes on to its normal end (status {status})")


def kill_loop():
    """Kills a save of BRIDGE over DIVIDER.CDC at random moments."""
    work = tempfile.mkdtemp(prefix="zarb-kills-")
    try:
        old = open(os.path.join(EXAMPLES, "DIVIDER.CDC"), "rb").read()
        new = open(os.path.join(EXAMPLES, "BRIDGE.CDC"), "rb").read()
        shutil.copy(os.path.join(EXAMPLES, "BRIDGE.CDC"), work)
        answers = b"\nL\nBRIDGE\nS\nDIVIDER\nY\nX\n"
        program = os.path.join(BUILD, "zarbdc")

        def start():
            with open(os.path.join(work, "DIVIDER.CDC"), "wb") as f:
                f.write(old)
            p = subprocess.Popen([program], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
            p.stdin.write(answers)
            p.stdin.close()
            return p

        # The time of a whole run sets the range of the moments to kill at.
        t0 = time.monotonic()
        start().wait()
        span = max(time.monotonic() - t0, 0.002)
        kept = {"old": 0, "new": 0, "torn": 0}
        rng = random.Random(16)
        for _ in range(KILLS):
            p = start()
            time.sleep(rng.uniform(0, span))
            p.send_signal(signal.SIGKILL)
            p.wait()
            now = open(os.path.join(work, "DIVIDER.CDC"), "rb").read()
            kept["old" if now == old else "new" if now == new else "torn"] += 1
        check(kept["torn"] == 0, f"{KILLS} saves killed at random moments: the old file {kept['old']} times, "
                                 f"the complete new one {kept['new']} times, torn {kept['torn']} times")
        # The temporaries the kills left are taken away by the next save.
        run("zarbdc", answers.decode(), work)
        check(sorted(os.listdir(work)) == ["BRIDGE.CDC", "DIVIDER.CDC"],
              f"the next save removes what the killed ones left: {sorted(os.listdir(work))}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if os.environ.get("ZARB_FAULT_NAMESPACE") != "1":
        kill_loop()
        # Again in a mount namespace of our own, for the small devices.
        env = dict(os.environ, ZARB_FAULT_NAMESPACE="1")
        unshare = ["unshare", "--mount"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        try:
            status = subprocess.run(unshare + [sys.executable, *sys.argv], env=env).returncode
        except OSError:
            status = 77
        if failures:
            return 1
        if status == 77:
            print("skipped: no mount namespace for the full device and the read-only file system")
        return status
    base = tempfile.mkdtemp(prefix="zarb-devices-")
    try:
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", base]).returncode != 0:
            return 77
        device_tests(base)
    finally:
        subprocess.run(["umount", "-R", base], stderr=subprocess.DEVNULL)
        shutil.rmtree(base, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
