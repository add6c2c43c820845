#!/usr/bin/env python3
"""What a person at a terminal sees where plain mode has nothing to show: the
programs run on a pseudo-terminal and are answered only once each prompt has
shown, so a wait without a word stops the test.

- An answer with too few numbers gets a prompt naming the ones still to come.
- The warnings of a run, and a file that cannot be written, wait for RETURN at
  a terminal (and only there).
- A braille plot is drawn again when the terminal changes its size; too few
  columns or rows get one line that says so.

Usage: terminal_dialogue_test.py BUILD_DIR EXAMPLES_DIR WORK_DIR"""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import termios
import time

BUILD, EXAMPLES, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
TIMEOUT = 10.0
failures = []


class Session:
    def __init__(self, program, args=(), columns=80, rows=25):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(WORK)
            os.environ["TERM"] = "xterm"
            os.execv(program, [program, *args])
        self.resize(columns, rows)
        self.seen = b""
        self.position = 0

    def resize(self, columns, rows):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def expect(self, text, what):
        """Reads until text shows after what the last expect found."""
        text = text.encode()
        deadline = time.monotonic() + TIMEOUT
        while True:
            found = self.seen.find(text, self.position)
            if found >= 0:
                self.position = found + len(text)
                return True
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                failures.append(f"{what}: no {text!r} within {TIMEOUT} s; last written: {self.seen[-400:]!r}")
                return False
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                failures.append(f"{what}: the program ended before {text!r}")
                return False
            self.seen += chunk

    def quiet(self, seconds=0.4):
        """What comes within seconds (the program should be waiting)."""
        end = time.monotonic() + seconds
        start = len(self.seen)
        while (left := end - time.monotonic()) > 0 and select.select([self.fd], [], [], left)[0]:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.seen += chunk
        return self.seen[start:]

    def send(self, text):
        os.write(self.fd, text.encode())

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def check(ok, what):
    if not ok:
        failures.append(what)


def converse(s, steps):
    """Each step: wait for its text, then type its answer and RETURN (None
    types nothing)."""
    for text, answer, what in steps:
        if not s.expect(text, what):
            return False
        if answer is not None:
            s.send(answer + "\r")
    return True


def start(program, args=(), columns=80, rows=25):
    s = Session(os.path.join(BUILD, program), args, columns, rows)
    converse(s, [("Hit <RETURN>", "", f"{program} banner")])
    return s


def continuation_prompts():
    """zarbtr and zarbdc: the numbers of a device over several lines."""
    s = start("zarbtr")
    converse(s, [
        ("Enter command", "E", "zarbtr menu"),
        ("Device   1 :", "CAP", "zarbtr entry"),
        ("v(0) (in volts) : ", "2 0 10u", "CAP prompt"),
        ("... v(0) (in volts) : ", "0", "CAP with v(0) forgotten"),
        # Numbers after the code, one short: the rest of the prompt names them.
        ("Device   2 :", "IND 1", "CAP complete after the continuation"),
        ("... To node, Value (in henrys), i(0) (in amps) : ", "0 1m", "IND with one number"),
        ("... i(0) (in amps) : ", "0", "IND with three numbers"),
        ("Device   3 :", None, "IND complete"),
    ])
    s.close()

    s = start("zarbdc")
    converse(s, [
        ("Enter command", "E", "zarbdc menu"),
        ("Device   1 :", "VS", "zarbdc entry"),
        ("Value (in volts): ", "1 0", "VS prompt"),
        ("... Value (in volts) : ", "5", "VS with its value forgotten"),
        # An empty line asks again with the whole prompt.
        ("Device   2 :", "RES", "VS complete"),
        ("Resistance (in ohms): ", "", "RES prompt"),
        ("From node, To node, Resistance (in ohms): ", None, "RES after an empty line"),
    ])
    s.close()


def pauses_at_a_terminal():
    """zarbtf: a zero-valued device is replaced; the warning waits for RETURN."""
    s = start("zarbtf")
    converse(s, [(prompt, answer, f"zarbtf before {answer!r}") for prompt, answer in (
        ("Enter command", "E"), ("Device   1 :", "VS 1 0"), ("Device   2 :", "RES 1 2 1"),
        ("Device   3 :", "CAP 2 0 0"), ("Device   4 :", "RES 2 0 1"), ("Device   5 :", "END"),
        ("Enter command", "S"), ("output device : ", "4"), ("[Default V]", "V"), ("Enter command", "X"),
        ("Enter command", "R"))])
    converse(s, [("been replaced with a open circuit.", None, "the zero-value warning"),
                 ("Hit <RETURN> to continue.", None, "the pause after the warning")])
    check(b"sub-menu" not in s.quiet(), "the sub-menu came without RETURN after the warning")
    s.send("\r")
    s.expect("TRANSFER  FUNCTION (sub-menu)", "the sub-menu after RETURN")
    s.close()

    # zarbdc --csv into a folder that cannot be made: the reason waits for RETURN.
    shutil.copy(os.path.join(EXAMPLES, "DIVIDER.CDC"), WORK)
    open(os.path.join(WORK, "afile"), "w").close()
    s = start("zarbdc", ["--csv", "afile"])
    converse(s, [(t, a, f"zarbdc --csv afile before {a!r}") for t, a in (
                 ("Enter command", "L"), ("file name", "DIVIDER"), ("Enter command", "R"),
                 ("Cannot create the folder afile: Not a directory", None), ("Hit <RETURN> to continue.", None))])
    check(b"DEVICE" not in s.quiet(), "the table came without RETURN after the CSV's failure")
    s.send("\r")
    s.expect("DEVICE", "the table after RETURN")
    s.close()


def braille_resized():
    """zarbtf --plot=braille: the frequency plot of RCLOW as the terminal changes size."""
    shutil.copy(os.path.join(EXAMPLES, "RCLOW.CTF"), WORK)
    s = start("zarbtf", ["--plot=braille"])
    converse(s, [(prompt, answer, f"zarbtf before {answer!r}") for prompt, answer in (
        ("Enter command", "L"), ("file name", "RCLOW"), ("Enter command", "R"),
        ("Enter command", "F"), ("range", "10 1e5"), ("(Y/N)", "N"))])
    s.expect("RETURN ends, other keys: readout", "the plot at 80 x 25")
    for columns, rows, text in ((60, 25, "The plot needs 80 columns (this has 60)"),
                                (80, 25, "Frequency Response"),
                                (80, 25, "RETURN ends, other keys: readout"),
                                (80, 20, "The plot needs 24 rows (this has 20)"),
                                (70, 20, "The plot needs 80 columns and 24 rows (this has 70 x 20)"),
                                (80, 24, "Frequency Response")):
        s.resize(columns, rows)
        s.expect(text, f"the plot at {columns} x {rows}")
    # The readout redraws too, and RETURN still ends the plot.
    s.send("U")
    s.expect("Change=1.E+00", "the readout")
    s.resize(100, 30)
    converse(s, [("Change=1.E+00", "", "the readout drawn again at 100 x 30"),
                 ("to save", "", "the save question after the plot"),
                 ("Enter command", None, "the sub-menu after the plot")])
    s.close()


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    continuation_prompts()
    pauses_at_a_terminal()
    braille_resized()
    if failures:
        print("\n".join(failures))
        sys.exit(1)


main()
