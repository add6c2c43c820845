"""The peer runs of bench/end_to_end.py, checked before they are timed: a deck
that ngspice does not finish, or whose values are not those of our program
within the tolerances of the test ngspice.cross_check, is reported as failed
and not timed.

For each analysis, peer_decks() gives the decks to try, in the order tried
(the deck as zarbnet exports it first); the first one that passes is timed.
check() runs ngspice once on a deck and compares what it printed with what
our program printed on the same circuit (our_values()).
"""
import csv
import math
import os
import re
import subprocess


def printed(text):
    """A number as our program printed it and the unit of its last digit, or None."""
    text = text.strip()
    try:
        value = float(text)
    except ValueError:
        return None
    mantissa, _, exponent = text.upper().partition("E")
    decimals = len(mantissa) - mantissa.index(".") - 1 if "." in mantissa else 0
    return value, 10.0 ** ((int(exponent) if exponent else 0) - decimals)


def within(ours, theirs, relative, floor):
    """ours (value, unit) against theirs: half a unit of our last digit, plus
    relative of theirs and a floor."""
    value, unit = ours
    return abs(value - theirs) <= 0.5 * unit * (1 + 1e-9) + relative * abs(theirs) + floor


def phase_within(ours, theirs):
    value, unit = ours
    return abs(math.remainder(value - theirs, 360.0)) <= 0.5 * unit * (1 + 1e-9) + 1e-4


def ngspice_assignments(output, prefix):
    """ngspice's "name = re[,im]" lines whose name starts with prefix."""
    values = {}
    for line in output.splitlines():
        name, eq, value = line.partition(" = ")
        if eq and name.startswith(prefix):
            re_part, _, im_part = value.partition(",")
            try:
                values[name] = complex(float(re_part), float(im_part) if im_part else 0.0)
            except ValueError:
                pass
    return values


def ngspice_roots(output, marker):
    """The roots ngspice printed after "echo marker", or None without it."""
    at = output.find(marker)
    if at < 0:
        return None
    section = output[at + len(marker):]
    end = section.find("\nzarb ")
    values = ngspice_assignments(section if end < 0 else section[:end], "")
    return [z for name, z in values.items() if name.startswith(("pole(", "zero(")) or name == "all"]


def ngspice_table(output, after):
    """The "index<TAB>value..." rows ngspice printed after the text after."""
    at = output.find(after)
    rows = []
    for line in (output[at:] if at >= 0 else "").splitlines():
        cells = line.split("\t")
        if len(cells) >= 2 and cells[0] == str(len(rows)):
            rows.append([float(c) for c in cells[1:] if c.strip()])
    return rows


def ngspice_failures(output, errors):
    """ngspice's own words wherever it gave up."""
    found = []
    for line in (errors + "\n" + output).splitlines():
        line = line.strip()
        if re.search(r"iteration limit|[Tt]imestep too small|[Ss]ingular matrix|[Ee]rror", line) and line not in found:
            found.append(line)
    return found


def listing_rows(listing):
    """The table rows of our listing file, each a list of cells."""
    rows = []
    for line in listing.splitlines():
        line = line.strip()
        if line.startswith("|") and "DEVICE" not in line:
            rows.append(line.split("|"))
    return rows


def our_roots(transcript, heading):
    """Our "-5000.        +    j * -5000." lines after heading, as (re, im) printed numbers."""
    at = transcript.find(heading)
    roots = []
    for line in transcript[at + len(heading):].splitlines() if at >= 0 else []:
        if "Press <RETURN>" in line:
            break
        re_text, j, im_text = line.partition("+    j *")
        if j and printed(re_text) and printed(im_text):
            roots.append((printed(re_text), printed(im_text)))
    return roots


def csv_column(path, column=1):
    with open(path, newline="") as f:
        return [float(row[column]) for row in list(csv.reader(f))[1:]]


def run_ours(program, work, script, extra=()):
    with open(os.devnull, "rb") as devnull:
        result = subprocess.run([program, *extra], cwd=work, input=script.encode(), capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"{program} failed on its script ({result.returncode}): {result.stderr.decode()}")
    return result.stdout.decode(errors="replace")


def our_values(kind, program, work, name, script):
    """What our program prints for the circuit, as check() compares it."""
    if kind in ("dc", "ac"):
        listing = os.path.join(work, "RESULT.LST")
        if os.path.exists(listing):
            os.remove(listing)
        answers = f"\nL\n{name}\nR\nW\nRESULT\n\nX\n" if kind == "dc" else f"\nL\n{name}\nR\nW\nRESULT\nX\nX\n"
        run_ours(program, work, answers)
        return {"rows": listing_rows(open(listing).read())}
    folder = os.path.join(work, name + "-csv")
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    transcript = run_ours(program, work, script, ["--csv", folder])
    files = sorted(os.listdir(folder))
    if len(files) != 1:
        raise SystemExit(f"{program} wrote {len(files)} CSV files for its one plot")
    values = {"plot": csv_column(os.path.join(folder, files[0]))}
    if kind == "tf":
        values["poles"] = our_roots(transcript, "Poles of the system :")
        values["zeros"] = our_roots(transcript, "Zeros of the system :")
        values["gains"] = [printed(line.split("rad/sec   =  ")[1]) for line in transcript.splitlines()
                           if "rad/sec   =  " in line]
        values["phases"] = [printed(line.split("Phase in degrees is")[1]) for line in transcript.splitlines()
                            if "Phase in degrees is" in line]
    return values


def compare_roots(ours, theirs):
    """None when every root of ours has one of theirs within the printed digits
    and 1e-6 of its size (as the cross-check holds them), else why not."""
    if len(ours) != len(theirs):
        return f"{len(theirs)} printed for our {len(ours)}"
    theirs = list(theirs)
    for re_part, im_part in ours:
        z = min(theirs, key=lambda w: abs(w - complex(re_part[0], im_part[0])))
        size = 1e-6 * abs(z)
        if not (within(re_part, z.real, 0, size) and within(im_part, z.imag, 0, size)):
            return f"{re_part[0]:g}{im_part[0]:+g}j has no match (nearest {z:g})"
        theirs.remove(z)
    return None


def check_network(kind, output, ours):
    """DC and AC: every device's voltage and current (AC: magnitude and phase)."""
    theirs = ngspice_assignments(output, "")
    rows = ours["rows"]
    per_table = len(rows) // 2 if kind == "ac" else len(rows)
    count = 0
    while f"vd{count + 1}" in theirs and f"id{count + 1}" in theirs:
        count += 1
    if count == 0 or count > per_table:
        return False, f"{count} device rows printed for our {per_table}"
    largest = {k: max(abs(theirs[f"{k}d{r}"]) for r in range(1, count + 1)) for k in "vi"}
    compared = 0
    for r in range(1, count + 1):
        for k, row in (("v", rows[r - 1]), ("i", rows[r - 1 if kind == "dc" else per_table + r - 1])):
            z = theirs[f"{k}d{r}"]
            floor = 1e-6 * largest[k]
            if kind == "dc":
                mine = printed(row[5 if k == "v" else 6])
                if not mine or not within(mine, z.real, 1e-6, floor):
                    return False, f"row {r} {k}: ours {row[5 if k == 'v' else 6].strip()}, ngspice {z.real:.10g}"
                compared += 1
                continue
            magnitude, phase = printed(row[6]), printed(row[7])
            if not magnitude or not within(magnitude, abs(z), 1e-6, floor):
                return False, f"row {r} {k} magnitude: ours {row[6].strip()}, ngspice {abs(z):.10g}"
            compared += 1
            if abs(z) > 1e3 * floor and abs(z) > 1e-12:
                if not phase or not phase_within(phase, math.degrees(math.atan2(z.imag, z.real))):
                    return False, f"row {r} {k} phase: ours {row[7].strip()}"
                compared += 1
    return True, f"{compared} values agree with ours (the voltages and currents of {count} rows)"


def check_transfer(output, ours):
    """TF: the poles and zeros where the deck asks for them, the phasor at the
    G frequency and the 201-point sweep's gains in dB."""
    compared = 0
    for what, marker in (("poles", "zarb pol"), ("zeros", "zarb zer")):
        theirs = ngspice_roots(output, marker)
        why = compare_roots(ours[what], theirs) if theirs is not None else None
        if why:
            return False, f"{what}: {why}"
        compared += len(theirs or [])
    phasors = [v for k, v in sorted(ngspice_assignments(output, "h").items())]
    if len(phasors) != len(ours["gains"]):
        return False, f"{len(phasors)} phasors printed for our {len(ours['gains'])} gains"
    for h, gain, phase in zip(phasors, ours["gains"], ours["phases"]):
        if not within(gain, 20 * math.log10(abs(h)), 1e-6, 1e-6) or \
                not phase_within(phase, math.degrees(math.atan2(h.imag, h.real))):
            return False, f"the gain or phase at the G frequency differs: ngspice {h}"
        compared += 2
    sweep = ngspice_table(output, "vdb(out)")
    if len(sweep) != len(ours["plot"]):
        return False, f"{len(sweep)} sweep points printed for our {len(ours['plot'])}"
    for k, (row, mine) in enumerate(zip(sweep, ours["plot"])):
        # Our plot values are 32-bit reals, written with 8 digits.
        if abs(mine - row[1]) > 1e-6 * abs(row[1]) + 6e-8 * abs(mine) + 1e-6:
            return False, f"sweep point {k}: ours {mine} dB, ngspice {row[1]} dB"
        compared += 1
    return True, f"{compared} values agree with ours"


def check_transient(output, ours):
    """TR: the 201 samples within 1e-6 of the largest (the cross-check's
    tolerance, our samples being the closed form rounded to 32-bit reals)."""
    samples = [row[0] for row in ngspice_table(output, "zarb tran")]
    mine = ours["plot"]
    if len(samples) != len(mine):
        return False, f"{len(samples)} samples printed for our {len(mine)}"
    scale = max(abs(y) for y in samples)
    worst = max(abs(a - b) for a, b in zip(mine, samples)) / scale if scale > 0 else 0.0
    if any(abs(a - b) > 1e-6 * scale + 6e-8 * abs(b) for a, b in zip(mine, samples)):
        return False, f"samples off by {worst:.1e} of the largest"
    return True, f"{len(samples)} samples agree with ours (within {worst:.1e} of the largest)"


def check(kind, deck_path, work, ours):
    """Runs ngspice once on the deck: (passed, what was found)."""
    result = subprocess.run(["ngspice", "-b", deck_path], cwd=work, capture_output=True, text=True, errors="replace")
    failures = ngspice_failures(result.stdout, result.stderr)
    checker = {"dc": lambda o: check_network("dc", o, ours), "ac": lambda o: check_network("ac", o, ours),
               "tf": lambda o: check_transfer(o, ours), "tr": lambda o: check_transient(o, ours)}[kind]
    passed, summary = checker(result.stdout)
    if failures:
        return False, "ngspice: " + ", ".join(f'"{line}"' for line in failures) + ("" if passed else f"; {summary}")
    return passed, summary


def without_pole_zero(deck):
    """The deck without its pz analyses (from "echo zarb pol" to the next analysis)."""
    lines, kept, skipping = deck.split("\n"), [], False
    for line in lines:
        if line == "echo zarb pol":
            skipping = True
        elif skipping and (line.startswith("ac ") or line == "echo zarb tran"):
            skipping = False
        if not skipping:
            kept.append(line)
    if len(kept) == len(lines):
        raise SystemExit("the exported deck has no pz analysis to leave out: has zarbnet's deck changed?")
    return "\n".join(kept)


def with_time_step(deck, divisor):
    """A transient deck with ngspice's default tolerances and a largest step of
    the end time / divisor."""
    match = re.search(r"^tran (\S+) (\S+) (\S+) (\S+) uic$", deck, re.M)
    if not match:
        raise SystemExit("the exported deck has no \"tran STEP STOP START MAX uic\" line: has zarbnet's deck changed?")
    stop = float(match.group(2))
    deck = deck[:match.start(4)] + f"{stop / divisor:.6g}" + deck[match.end(4):]
    return re.sub(r"^\.options .*\n", "", without_pole_zero(deck), flags=re.M)


def peer_decks(kind, deck):
    """(what, deck text) in the order tried."""
    if kind == "tf":
        return [("pz, .ac at the G frequency and the 201-point sweep", deck),
                (".ac at the G frequency and the 201-point sweep", without_pole_zero(deck))]
    if kind == "tr":
        return [("the exported deck (pz, .tran at a largest step of the end time / 20,000, reltol 1e-7)", deck)] + [
            (f".tran at default tolerances, a largest step of the end time / {divisor:,}", with_time_step(deck, divisor))
            for divisor in (2000, 6000, 20000, 60000, 200000)]
    return [("the exported deck", deck)]
