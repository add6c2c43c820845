#!/usr/bin/env python3
"""A frequency plot of zarbtf in a terminal (a pseudo-terminal), answered as a
person would: each answer is sent only once its prompt has shown, so a prompt
left in the output buffer stops the session. The program asks the terminal
for its attributes before the first plot; the answer comes after a RETURN
typed ahead, which must still end the plot, and it announces sixel graphics,
so the plot must come as a sixel picture. The query must not be sent twice.

Usage: plot_session.py ZARBTF EXAMPLES_DIR WORK_DIR
"""
import os
import pty
import select
import shutil
import sys
import time

TIMEOUT = 20.0


def main():
    program, examples, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shutil.copy(os.path.join(examples, "RCLOW.CTF"), work)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execv(program, [program])
    seen = b""
    position = 0  # what the next expect looks at begins here

    def expect(text):
        nonlocal seen, position
        deadline = time.monotonic() + TIMEOUT
        while True:
            found = seen.find(text, position)
            if found >= 0:
                position = found + len(text)
                return
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                sys.exit(f"no {text!r} within {TIMEOUT} s; the program wrote last: {seen[-300:]!r}")
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                sys.exit(f"the program ended before {text!r}; it wrote last: {seen[-300:]!r}")
            seen += chunk

    def send(text):
        os.write(fd, text)

    expect(b"Version")
    send(b"\r")
    for prompt, answer in ((b"Enter command", b"L\r"), (b"file name", b"RCLOW\r"), (b"loaded", b""),
                           (b"Enter command", b"R\r"), (b"Enter command", b"F\r"),
                           (b"range", b"10 1e5\r"), (b"(Y/N)", b"N\r")):
        expect(prompt)
        send(answer)
    expect(b"\x1b[c")
    send(b"\r\x1b[?62;4;6c")  # RETURN typed ahead, then the terminal's answer
    expect(b"\x1bP")  # the sixel picture
    expect(b"to save")
    send(b"\r")
    expect(b"Enter command")
    send(b"A\r")
    expect(b"range")
    send(b"10 1e5\r")
    expect(b"(Y/N)")
    send(b"N\r")
    expect(b"\x1bP")
    if seen.count(b"\x1b[c") != 1:
        sys.exit("the terminal was asked more than once")
    send(b"\r")
    expect(b"to save")
    send(b"\r")
    for answer in (b"X\r", b"X\r"):
        expect(b"Enter command")
        send(answer)
    while select.select([fd], [], [], TIMEOUT)[0]:  # the rest, up to the end of the program
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    _, status = os.waitpid(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"the program ended with status {status}")


if __name__ == "__main__":
    main()
