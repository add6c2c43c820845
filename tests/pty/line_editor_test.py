#!/usr/bin/env python3
"""The line editor at a terminal: zarbdc runs on a pseudo-terminal, answers are
typed with arrow keys, Home, End, Delete and the history, and the device table
must show the answers as edited.  Usage: line_editor_test.py ZARBDC WORKDIR"""
import os
import pty
import re
import select
import sys
import time

program, workdir = os.path.abspath(sys.argv[1]), sys.argv[2]
os.makedirs(workdir, exist_ok=True)

LEFT, RIGHT, UP, DOWN = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B"
HOME, END_KEY, DELETE = "\x1b[H", "\x1b[F", "\x1b[3~"

pid, fd = pty.fork()
if pid == 0:
    os.chdir(workdir)
    os.environ["TERM"] = "xterm"
    os.execv(program, [program])

output = bytearray()


def read_for(seconds):
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return
        if not chunk:
            return
        output.extend(chunk)


def wait_for(text, seconds=10):
    """Reads until text has appeared since the last wait (or fails)."""
    start = len(output)
    end = time.monotonic() + seconds
    while text.encode() not in output[start:]:
        if time.monotonic() > end:
            sys.exit(f"timed out waiting for {text!r}; the screen ended with:\n"
                     + output[-600:].decode(errors="replace"))
        read_for(0.1)


def type_keys(keys):
    os.write(fd, keys.encode())


type_keys("\r")
wait_for("Enter command")
type_keys("E\r")
wait_for("Device   1 :")
# "RES 1 0 15", two steps left, 2 inserted, End, then the prefix: 1 0 215k.
type_keys("RES 1 0 15" + LEFT + LEFT + "2" + END_KEY + "k\r")
wait_for("Device   2 :")
# Up recalls the last answer; it is entered as it stands.
type_keys(UP + "\r")
wait_for("Device   3 :")
# A stray character removed with Home and Delete; Right steps over a character.
type_keys("xVS 1 0 3" + HOME + DELETE + RIGHT + RIGHT + "\r")
wait_for("Device   4 :")
# Up twice, Down once: the answer before the last one (the VS is the last).
type_keys(UP + UP + DOWN + "\r")
wait_for("Device   5 :")
type_keys("END\r")
wait_for("Enter command:")
type_keys("M\r")
wait_for("Exit modify mode")
read_for(0.3)
screen = output.decode(errors="replace")
rows = re.findall(r"\| # (\d)  (\w+)\s+\|\s+(\d+)\s+\|\s+(\d+)\s+\|\s+\|\s+(\S+)", screen)
expected = [("1", "RES", "1", "0", "0.215E+06"), ("2", "RES", "1", "0", "0.215E+06"),
            ("3", "VS", "1", "0", "3.00"), ("4", "VS", "1", "0", "3.00")]
# Ctrl-D on an empty line is the end of input: the program ends with status 1.
type_keys("\x04")
read_for(1.0)
_, status = os.waitpid(pid, 0)
problems = []
if rows[-4:] != expected:
    problems.append(f"device table rows {rows[-4:]}, expected {expected}")
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
    problems.append(f"exit status {status}, expected an exit with status 1")
if problems:
    print("\n".join(problems))
    print(screen[-2500:])
    sys.exit(1)
