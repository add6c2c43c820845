#!/usr/bin/env python3
"""Key and line waits in a real terminal (a pty) under job-control signals.

Ctrl-C, SIGTERM and SIGHUP while a key or a line is awaited end the program
with the terminal as it was; Ctrl-Z stops it with the terminal handed back as
it was, and after fg a key wait takes raw mode again and redraws its screen,
while a line wait goes on reading the line.

The program runs in a process group of its own in the pty's session, as under
a job-control shell (a stop of an orphaned process group would be discarded);
this script plays the shell: it resumes the program with SIGCONT.

Usage: terminal_signals.py BUILD_DIR EXAMPLES_DIR
"""
import fcntl
import os
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

BUILD, EXAMPLES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


class Job:
    def __init__(self, program, cwd):
        self.master, slave = os.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.cooked = termios.tcgetattr(self.master)
        r, w = os.pipe()
        self.leader = os.fork()
        if self.leader == 0:
            try:
                os.close(self.master)
                os.close(r)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                job = os.fork()
                if job == 0:
                    os.setpgid(0, 0)
                    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                    os.tcsetpgrp(slave, os.getpid())
                    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                    for fd in (0, 1, 2):
                        os.dup2(slave, fd)
                    os.chdir(cwd)
                    os.execv(program, [program])
                os.write(w, str(job).encode())
                os.close(w)
                _, status = os.waitpid(job, 0)
                os._exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
            except BaseException as e:  # noqa: the forked child must never return
                os.write(2, f"job start: {e!r}\n".encode())
                os._exit(99)
        os.close(slave)
        os.close(w)
        self.pid = int(os.read(r, 32))
        os.close(r)
        self.output = b""

    def read_until(self, text, timeout=5.0):
        """Reads output until text shows after what was read so far; True if it did."""
        start = len(self.output)
        deadline = time.monotonic() + timeout
        while text.encode() not in self.output[start:]:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            if select.select([self.master], [], [], left)[0]:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return False
                if not chunk:
                    return False
                self.output += chunk
        return True

    def send(self, data):
        os.write(self.master, data.encode() if isinstance(data, str) else data)

    def settle(self, seconds=0.3):
        self.read_until("\0never\0", seconds)

    def raw(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    def restored(self):
        now = termios.tcgetattr(self.master)
        return now[3] == self.cooked[3] and now[6][termios.VMIN] == self.cooked[6][termios.VMIN]

    def state(self):
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return "gone"

    def wait_state(self, wanted, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.state() == wanted:
                return True
            self.settle(0.05)
        return False

    def status(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.leader, os.WNOHANG)
            if pid:
                os.close(self.master)
                return os.WEXITSTATUS(status)
            self.settle(0.05)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.leader, 0)
        os.close(self.master)
        return None


def at_key_wait(cwd):
    """zarbtf: a saved plot, waiting for the key that ends it or starts the readout."""
    job = Job(os.path.join(BUILD, "zarbtf"), cwd)
    job.send("\r")
    job.read_until("Enter command")
    job.send("2\r")
    job.read_until("file name")
    job.send("LOWPASS\r")
    job.read_until("(Y/N)")
    job.send("N\r")
    job.read_until("rad/sec")
    job.settle()
    return job


def at_line_wait(cwd):
    job = Job(os.path.join(BUILD, "zarbtf"), cwd)
    job.send("\r")
    job.read_until("Enter command")
    job.settle()
    return job


def main():
    work = tempfile.mkdtemp(prefix="zarb-signals-")
    try:
        for f in os.listdir(EXAMPLES):
            shutil.copy(os.path.join(EXAMPLES, f), work)
        for name, wait in (("key", at_key_wait), ("line", at_line_wait)):
            for how, act, code in (("Ctrl-C", lambda j: j.send("\x03"), 128 + signal.SIGINT),
                                   ("SIGTERM", lambda j: os.kill(j.pid, signal.SIGTERM), 128 + signal.SIGTERM),
                                   ("SIGHUP", lambda j: os.kill(j.pid, signal.SIGHUP), 128 + signal.SIGHUP)):
                job = wait(work)
                if name == "key":
                    check(job.raw(), f"{name} wait: raw mode while a key is awaited")
                act(job)
                job.wait_state("gone")
                # The settings outlive the program as long as the pty is open.
                check(job.restored(), f"{name} wait, {how}: the terminal is left as it was")
                status = job.status()
                check(status == code, f"{name} wait, {how}: the program ends by the signal (status {status})")

        # Ctrl-Z and fg at the key wait: cooked while stopped, raw and redrawn after.
        job = at_key_wait(work)
        job.send("\x1a")
        check(job.wait_state("T"), "key wait, Ctrl-Z: the program stops")
        check(job.restored(), "key wait, Ctrl-Z: the shell gets its terminal as it was")
        job.send("typed while stopped, seen by nobody")
        termios.tcflush(job.master, termios.TCIOFLUSH)
        before = len(job.output)
        os.kill(job.pid, signal.SIGCONT)
        redrawn = job.read_until("rad/sec")
        check(redrawn and b"\x1b[2J" in job.output[before:], "key wait, fg: the screen is drawn again")
        job.settle()
        check(job.raw(), "key wait, fg: raw mode again")
        job.send("\r")
        check(job.read_until("Enter command"), "key wait, fg: the next key is read (RETURN ends the plot)")
        job.send("X\r")
        check(job.status() == 0, "key wait, fg: the program goes on to its normal end")

        # Ctrl-Z and fg at a line wait: the line is still read, no end of input.
        job = at_line_wait(work)
        job.send("\x1a")
        check(job.wait_state("T"), "line wait, Ctrl-Z: the program stops")
        check(job.restored(), "line wait, Ctrl-Z: the terminal is as it was")
        os.kill(job.pid, signal.SIGCONT)
        job.settle()
        job.send("D\r")
        check(job.read_until("RCLOW"), "line wait, fg: the next line is read (D lists the circuits)")
        job.send("\rX\r")
        status = job.status()
        check(status == 0, f"line wait, fg: the program goes on to its normal end (status {status})")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
