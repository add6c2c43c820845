#!/usr/bin/env python3
"""The files written beside the dialogue: --csv, --svg and --png.

Runs zarbtf, zarbtr, zarbdc and zarbac in plain mode on example circuits and
checks that
- every CSV file loads with the csv module, names its columns and units, and
  equals the plotted samples to full precision: each value read back as a
  32-bit real is the sample the plot file holds, each frequency and time the
  one of the sweep;
- a plot file loaded from disk exports the same CSV as the run that made it;
- the measured points, the pole-zero map and the DC and AC tables are right;
- every SVG renders (rsvg-convert) to the picture of its PNG copy: the same
  lines in the same places, within a pixel at the PNG's size;
- a second run never replaces a file of the first.

Usage: export_test.py BUILD_DIR EXAMPLES_DIR WORK_DIR
"""
import csv
import math
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

build, examples, work = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(program, answers, *args, cwd):
    done = subprocess.run([os.path.join(build, program), *args], input=answers.encode(), cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(done.returncode == 0, f"{program} {args} ended with {done.returncode}: {done.stderr.decode()}")
    return done.stdout.decode()


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def read_csv(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def records(path):
    """The records of a record file: 4B, blocks of length byte, data, length byte, 82."""
    data = open(path, "rb").read()
    assert data[0] == 0x4B and data[-1] == 0x82, path
    out, record, i = [], b"", 1
    while i < len(data) - 1:
        n = data[i]
        length = 128 if n == 0x81 else n
        record += data[i + 1:i + 1 + length]
        i += length + 2
        if n != 0x81:
            out.append(record)
            record = b""
    return out


def png_pixels(path):
    """Grey levels (0 black .. 255 white) of a non-interlaced PNG: rows of values."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if filt == 1:
                line[x] = (line[x] + a) & 255
            elif filt == 2:
                line[x] = (line[x] + b) & 255
            elif filt == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if depth == 1:
            rows.append([255 if line[x // 8] >> (7 - x % 8) & 1 else 0 for x in range(width)])
        else:
            # Grey, or the mean of red, green and blue over white (alpha blended).
            values = []
            for x in range(width):
                px = line[x * channels:(x + 1) * channels]
                grey = px[0] if channels <= 2 else sum(px[:3]) // 3
                alpha = px[-1] if channels in (2, 4) else 255
                values.append((grey * alpha + 255 * (255 - alpha)) // 255)
            rows.append(values)
    return width, height, rows


def label_boxes(svg_path):
    """The cells the labels take (their white boxes), in pixels."""
    ns = "{http://www.w3.org/2000/svg}"
    boxes = []
    for group in ET.parse(svg_path).getroot().iter(ns + "g"):
        if group.get("fill") == "white":
            for r in group.iter(ns + "rect"):
                boxes.append((int(r.get("x")), int(r.get("y")), int(r.get("width")), int(r.get("height"))))
    return boxes


def compare_svg_with_png(svg, png):
    """The lines of the SVG, rendered, lie where the PNG's dots are, within a pixel."""
    rendered = svg[:-4] + ".rendered.png"
    subprocess.run(["rsvg-convert", "-w", "640", "-h", "384", svg, "-o", rendered], check=True)
    w1, h1, dots = png_pixels(png)
    w2, h2, drawn = png_pixels(rendered)
    check((w1, h1) == (w2, h2) == (640, 384), f"{svg}: sizes {w1}x{h1} and {w2}x{h2}")
    # Label cells are left out: the PNG draws the 8 x 8 font, the SVG a typeface.
    text = [[False] * 640 for _ in range(384)]
    boxes = label_boxes(svg)
    for x0, y0, w, h in boxes:
        for y in range(max(0, y0 - 1), min(384, y0 + h + 1)):
            for x in range(max(0, x0 - 1), min(640, x0 + w + 1)):
                text[y][x] = True

    def near(image, x, y):
        return any(image[j][i] < 128 for j in range(max(0, y - 1), min(384, y + 2))
                   for i in range(max(0, x - 1), min(640, x + 2)))

    missing = extra = lit = 0
    for y in range(384):
        for x in range(640):
            if text[y][x]:
                continue
            if dots[y][x] < 128:
                lit += 1
                missing += not near(drawn, x, y)
            if drawn[y][x] < 128:
                extra += not near(dots, x, y)
    check(lit > 500, f"{png}: only {lit} dots outside the labels")
    check(missing == 0, f"{svg}: {missing} dots of {png} with no line of the SVG within a pixel")
    check(extra == 0, f"{svg}: {extra} pixels drawn where {png} has no dot within a pixel")
    # The labels are real text, not pictures.
    ns = "{http://www.w3.org/2000/svg}"
    root = ET.parse(svg).getroot()
    check(any(t.text and t.text.strip() for t in root.iter(ns + "text")), f"{svg}: no text")
    check(not any(root.iter(ns + "image")), f"{svg}: holds an embedded picture")


def compare_pictures(folder):
    svgs = sorted(f for f in os.listdir(folder) if f.endswith(".svg"))
    check(svgs, f"no SVG files in {folder}")
    for name in svgs:
        png = os.path.join(folder, name[:-4] + ".png")
        check(os.path.exists(png), f"{png} missing beside {name}")
        if os.path.exists(png):
            compare_svg_with_png(os.path.join(folder, name), png)


def fresh(name):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(examples, folder)
    return folder


# --- zarbtf: a gain sweep, saved and loaded again; the map; measured points ----
tf_answers = ("\nL\nSALLEN\nR\nF\n3 3000\nN\n\nS\nSKGAIN\nL\n\nX\n"
              "2\nSKGAIN\nN\n\n"
              "2\nLOWPASS\nY\n2\nMEAS.TXT\n\n\nX\n")
tf = fresh("tf")
run("zarbtf", tf_answers, "--csv", "data", "--svg", "pictures", "--png", "pictures", cwd=tf)
data = os.path.join(tf, "data")
check(sorted(os.listdir(data)) == ["LOWPASS-gain-001-measured.csv", "LOWPASS-gain-001.csv", "SALLEN-gain-001.csv",
                                   "SALLEN-poles-zeros-001.csv", "SKGAIN-gain-001.csv"],
      f"zarbtf CSV files: {sorted(os.listdir(data))}")

header, rows = read_csv(os.path.join(data, "SALLEN-gain-001.csv"))
check(header == ["frequency (rad/sec)", "gain (dB)"], f"gain header {header}")
plot = records(os.path.join(tf, "SKGAIN.PTF"))
low, high, ymin, ymax, points, kind = struct.unpack("<ffffh2s", plot[0])
samples = [struct.unpack("<f", r)[0] for r in plot[1:]]
check(len(rows) == points + 1 == len(samples), f"{len(rows)} rows for {points} points")
lo, hi = math.log10(3.0), math.log10(3000.0)
check(f32(lo) == low and f32(hi) == high, "the sweep's ends")
for i, (f, g) in enumerate(rows):
    check(f32(float(g)) == samples[i], f"gain row {i}: {g} is not the plotted sample {samples[i]!r}")
    check(float(f) == 10.0 ** (lo + (hi - lo) * i / points), f"frequency row {i}: {f}")
check(rows[0][0] == "3", f"the first frequency is {rows[0][0]}, typed 3")
check(open(os.path.join(data, "SKGAIN-gain-001.csv")).read() == open(os.path.join(data, "SALLEN-gain-001.csv")).read(),
      "the plot loaded from SKGAIN.PTF exports another CSV than the run that saved it")

header, rows = read_csv(os.path.join(data, "LOWPASS-gain-001-measured.csv"))
check(header == ["frequency (rad/sec)", "magnitude (dB)"], f"measured header {header}")
check(rows == [["100", "-0.1"], ["1000", "-3.2"], ["3000", "-10.5"], ["10000", "-20"], ["1e+05", "-40"]],
      f"measured points {rows}")

header, rows = read_csv(os.path.join(data, "SALLEN-poles-zeros-001.csv"))
check(header == ["kind", "real part (1/sec)", "imaginary part (rad/sec)", "multiplicity"], f"map header {header}")
check(len(rows) == 2 and all(r[0] == "pole" and r[3] == "1" for r in rows), f"map rows {rows}")
check(rows[0][1] == rows[1][1] and float(rows[0][2]) == -float(rows[1][2]), "the poles are no conjugate pair")
check(all(abs(float(r[1]) + 5000) < 1e-3 and abs(abs(float(r[2])) - 5000) < 1e-3 for r in rows), f"poles {rows}")
compare_pictures(os.path.join(tf, "pictures"))

# --- zarbtr: a complete response, saved and loaded again; the map --------------
tr = fresh("tr")
run("zarbtr", "\nL\nRCSTEP\nR\n6\n1\n\nS\nRCPLOT\n9\n\nX\n1\nRCPLOT\n\nX\n", "--csv", "data", "--svg", "pictures",
    "--png", "pictures", cwd=tr)
data = os.path.join(tr, "data")
check(sorted(os.listdir(data)) == ["RCPLOT-complete-001.csv", "RCSTEP-complete-001.csv", "RCSTEP-poles-001.csv"],
      f"zarbtr CSV files: {sorted(os.listdir(data))}")
header, rows = read_csv(os.path.join(data, "RCSTEP-complete-001.csv"))
check(header == ["time (s)", "complete response (V)"], f"time header {header}")
plot = records(os.path.join(tr, "RCPLOT.PTR"))
points = struct.unpack("<ff2s2sffh", plot[0])[6]
samples = [struct.unpack("<f", r)[0] for r in plot[1:]]
check(len(rows) == points + 1 == len(samples) == 201, f"{len(rows)} rows for {points} points")
for i, (t, v) in enumerate(rows):
    check(f32(float(v)) == samples[i], f"time row {i}: {v} is not the plotted sample {samples[i]!r}")
    check(float(t) == 1.0 * i / points, f"time row {i}: {t}")
check(open(os.path.join(data, "RCPLOT-complete-001.csv")).read() == open(os.path.join(data, "RCSTEP-complete-001.csv")).read(),
      "the plot loaded from RCPLOT.PTR exports another CSV than the run that saved it")
header, rows = read_csv(os.path.join(data, "RCSTEP-poles-001.csv"))
check(len(rows) == 2 and rows[1] == ["pole", "0", "0", "1"] and abs(float(rows[0][1]) + 1 / 0.22) < 1e-5,
      f"poles of the step response {rows}")
compare_pictures(os.path.join(tr, "pictures"))

# --- zarbdc and zarbac: the result tables --------------------------------------
dc = fresh("dc")
run("zarbdc", "\nL\nDIVIDER\nR\n\nX\n", "--csv", "tables", cwd=dc)
header, rows = read_csv(os.path.join(dc, "tables", "DIVIDER-dc-001.csv"))
check(header == ["device", "code", "from node", "to node", "voltage (V)", "current (A)"], f"DC header {header}")
check([r[:4] for r in rows] == [["1", "VS", "1", "0"], ["2", "RES", "1", "2"], ["3", "RES", "2", "0"]], f"DC rows {rows}")
for r, (v, i) in zip(rows, [(10, -1 / 300), (10 / 3, 1 / 300), (20 / 3, 1 / 300)]):
    check(abs(float(r[4]) - v) < 1e-12 and abs(float(r[5]) - i) < 1e-15, f"DC values {r}")

ac = fresh("ac")
run("zarbac", "\nL\nXFMR\nR\nX\nX\n", "--csv", "tables", cwd=ac)
header, rows = read_csv(os.path.join(ac, "tables", "XFMR-ac-001.csv"))
check(header[:3] == ["device", "winding", "code"] and header[-4:] == [
    "voltage magnitude (V)", "voltage phase (degrees)", "current magnitude (A)", "current phase (degrees)"],
    f"AC header {header}")
check([r[:3] for r in rows] == [["1", "1", "VS"], ["2", "1", "RES"], ["3", "1", "XFM"], ["3", "2", "XFM"], ["4", "1", "RES"]],
      f"AC rows {rows}")
check(abs(float(rows[3][6]) / float(rows[2][6]) - 5) < 1e-12, f"the 1:5 transformer {rows[2]} {rows[3]}")

# --- nothing is replaced: a second run numbers its files on ---------------------
first = open(os.path.join(dc, "tables", "DIVIDER-dc-001.csv")).read()
run("zarbdc", "\nL\nDIVIDER\nR\n\nX\n", "--csv", "tables", cwd=dc)
check(sorted(os.listdir(os.path.join(dc, "tables"))) == ["DIVIDER-dc-001.csv", "DIVIDER-dc-002.csv"],
      f"second DC run: {sorted(os.listdir(os.path.join(dc, 'tables')))}")
check(open(os.path.join(dc, "tables", "DIVIDER-dc-001.csv")).read() == first, "the first table was changed")
# SKGAIN.PTF is there now: its replacement is confirmed.
run("zarbtf", tf_answers.replace("SKGAIN\nL", "SKGAIN\nY\nL"), "--csv", "data", "--svg", "pictures", "--png",
    "pictures", cwd=tf)
check(len(os.listdir(os.path.join(tf, "data"))) == 10, f"second zarbtf run: {sorted(os.listdir(os.path.join(tf, 'data')))}")
check(sorted(f for f in os.listdir(os.path.join(tf, "pictures")) if f.endswith(".svg"))[-1] == "plot-008.svg",
      "the second run's pictures do not follow the first's")

# A folder that cannot be made is told and the run goes on; a script reads on
# in step, as the pause to read the message is for a person at a terminal
# (run() checks that each program ends at X, not at the end of its input).
open(os.path.join(dc, "file"), "w").close()
out = run("zarbdc", "\nL\nDIVIDER\nR\n\nX\n", "--csv", "file/tables", cwd=dc)
check("Cannot create the folder file/tables: Not a directory" in out, "no message for a folder that cannot be made")
check("Hit <RETURN> to continue." not in out.split("Devices loaded")[1], "zarbdc pauses in plain mode")
open(os.path.join(ac, "file"), "w").close()
out = run("zarbac", "\nL\nXFMR\nR\nX\nX\n", "--csv", "file", cwd=ac)
check("Cannot create the folder file: Not a directory" in out, "zarbac: no message for a folder that cannot be made")
open(os.path.join(tf, "file"), "w").close()
out = run("zarbtf", "\nL\nSALLEN\nR\nL\n\nF\n3 3000\nN\n\n\nX\nX\n", "--csv", "file", "--png", "file",
          "--svg", "file", cwd=tf)
check(out.count("Cannot create the folder file: Not a directory") == 4,
      "zarbtf: the map's CSV, PNG and SVG copies and the sweep's CSV are not each told once")

# One copy that cannot be made loses nothing of the others, whichever option
# comes first: each is written, or told, on its own.
for program, answers in [("zarbtf", "\nL\nRCLOW\nR\nF\n10 1e5\nN\n\n\nX\nX\n"), ("zarbtr", "\nL\nRCSTEP\nR\n6\n1\n\n\nX\nX\n")]:
    folder = tf if program == "zarbtf" else tr
    open(os.path.join(folder, "afile"), "w").close()
    for good, bad, options in [("gp", "afile/z", ("--png", "gp", "--svg", "afile/z")),
                               ("gs", "afile/y", ("--svg", "gs", "--png", "afile/y"))]:
        shutil.rmtree(os.path.join(folder, good), ignore_errors=True)
        out = run(program, answers, *options, cwd=folder)
        check(out.count(f"Cannot create the folder {bad}: Not a directory") == 1, f"{program} {options}: {out[-300:]}")
        kind = options[0][2:]
        made = sorted(os.listdir(os.path.join(folder, good))) if os.path.isdir(os.path.join(folder, good)) else None
        check(made == [f"plot-001.{kind}"], f"{program} {options}: {good} holds {made}")

print(f"{len(failures)} failed" if failures else "export files: all checks passed")
sys.exit(1 if failures else 0)
