#!/usr/bin/env python3
"""Writes the example plot files of examples/: LOWPASS.PTF and PHASE.PTF (a
first-order low-pass with its corner at 1000 rad/sec), RING.PTR (a damped
oscillation) and MEAS.TXT (measured points for LOWPASS.PTF, format 2).
The files are record files: 4B, length-framed blocks, 82."""
import math
import struct
import sys
from pathlib import Path


def frame(record):
    out = b""
    while len(record) > 128:
        out += bytes([0x81]) + record[:128] + bytes([0x81])
        record = record[128:]
    return out + bytes([len(record)]) + record + bytes([len(record)])


def samples_file(header, samples):
    body = bytes([0x4B]) + frame(header)
    for v in samples:
        body += frame(struct.pack("<f", v))
    return body + bytes([0x82])


def frequency_plot(lo, hi, n, kind, f):
    s = [struct.unpack("<f", struct.pack("<f", f(lo + (hi - lo) * i / n)))[0] for i in range(n + 1)]
    return samples_file(struct.pack("<ffffh2s", lo, hi, min(s), max(s), n, kind), s)


def time_plot(n, t_end, quantity, response, f):
    s = [struct.unpack("<f", struct.pack("<f", f(t_end * i / n)))[0] for i in range(n + 1)]
    return samples_file(struct.pack("<ff2s2sffh", min(s), max(s), quantity, response, 0.0, t_end, n), s)


def main(folder):
    out = Path(folder)
    out.joinpath("LOWPASS.PTF").write_bytes(
        frequency_plot(1, 5, 100, b"F ", lambda x: -10 * math.log10(1 + (10**x / 1000) ** 2)))
    out.joinpath("PHASE.PTF").write_bytes(
        frequency_plot(1, 5, 50, b"A ", lambda x: -math.degrees(math.atan(10**x / 1000))))
    out.joinpath("RING.PTR").write_bytes(
        time_plot(200, 0.01, b"V ", b"S ", lambda t: 1 - math.exp(-400 * t) * math.cos(2000 * t) * 1.6 - 0.3))
    out.joinpath("MEAS.TXT").write_text(
        "100 -0.1\n1000, -3.2\n3000 -10.5\nnot a number\n10000 -20\n100000 -40\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples")
