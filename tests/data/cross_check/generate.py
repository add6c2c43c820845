#!/usr/bin/env python3
"""Writes the cross-check circuits as ngspice netlists and records ngspice's
results next to them. Run once by hand (needs ngspice), with the names of
the circuits to write or none for all; the unit test reads only the files it
leaves behind.

Each NAME.cir holds the circuit twice: as "* zarb" comment lines, one per slot
(code, fromNode, toNode, outNode, contDevice, value1, value2), which the test
loads into a DeviceList, and as the equivalent SPICE netlist. For every slot k
the control block prints vdK (the device voltage) and idK (the device
current, from its + node to its - node; for a winding, into its dotted node).
NAME.out is ngspice's standard output.
"""
import math
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

# (code, from, to, value1, value2, contDevice, outNode); "+" is a companion slot.
DC = {
    "dc_ladder": [
        ("VS", 1, 0, 12), ("RES", 1, 2, 1000), ("RES", 2, 0, 2000), ("RES", 2, 3, 3000),
        ("RES", 3, 0, 4000), ("CS", 0, 3, 0.002)],
    "dc_vvs_vcs": [
        ("VS", 1, 0, 2), ("RES", 1, 0, 10), ("VVS", 2, 0, -3, 0, 2), ("RES", 2, 3, 5),
        ("VCS", 3, 0, 0.2, 0, 4), ("RES", 3, 0, 8), ("RES", 1, 3, 20)],
    "dc_ccs_cvs": [
        ("CS", 0, 1, 1), ("RES", 1, 0, 4), ("CCS", 0, 2, 2.5, 0, 2), ("RES", 2, 0, 3),
        ("VS", 3, 0, 5), ("RES", 3, 2, 2), ("CVS", 4, 0, 10, 0, 5), ("RES", 4, 0, 5), ("RES", 4, 1, 7)],
    "dc_inverting_opamp": [
        ("VS", 1, 0, 1), ("RES", 1, 2, 1000), ("RES", 2, 3, 4700), ("IOA", 0, 2, 0, 0, 0, 3),
        ("RES", 3, 0, 10000)],
    "dc_bridge_short_open": [
        ("VS", 1, 0, 10), ("RES", 1, 2, 100), ("RES", 1, 3, 200), ("RES", 2, 0, 300), ("RES", 3, 0, 400),
        ("RES", 2, 3, 50), ("SCR", 3, 4), ("RES", 4, 0, 250), ("OCR", 4, 5), ("RES", 5, 0, 1000),
        ("CS", 2, 4, 0.01)],
    "dc_negative_gains": [
        ("VS", 1, 0, 3), ("RES", 1, 2, 2), ("RES", 2, 0, 6), ("VCS", 0, 3, -0.5, 0, 3), ("RES", 3, 0, 4),
        ("CCS", 4, 0, -2, 0, 5), ("RES", 4, 0, 1.5), ("CVS", 5, 0, -3, 0, 3), ("RES", 5, 4, 2),
        ("VVS", 6, 0, -1.5, 0, 7), ("RES", 6, 1, 3)],
    "dc_nullor_amplifier": [
        ("VS", 1, 0, 2), ("NUL", 1, 2), ("NOR", 3, 0), ("RES", 3, 2, 9), ("RES", 2, 0, 1), ("RES", 3, 0, 100)],
    # several current-controlled sources sensing one resistor, and one source
    "dc_shared_sensing": [
        ("VS", 1, 0, 10), ("RES", 1, 2, 5), ("RES", 2, 0, 5), ("CCS", 0, 3, 2, 0, 2), ("RES", 3, 0, 1),
        ("CVS", 4, 0, 3, 0, 2), ("RES", 4, 0, 1), ("CCS", 0, 5, -1, 0, 2), ("RES", 5, 0, 1),
        ("CVS", 6, 0, -2, 0, 1), ("CVS", 7, 0, 0.5, 0, 1), ("RES", 6, 7, 4)],
}

AC = {
    "ac_rc": (1000, [("VS", 1, 0, 1, 0), ("RES", 1, 2, 1000), ("CAP", 2, 0, 1e-6)]),
    "ac_rlc": (2000, [
        ("VS", 1, 0, 10, 30), ("RES", 1, 2, 50), ("IND", 2, 3, 0.02), ("CAP", 3, 0, 5e-6),
        ("RES", 3, 0, 200), ("CS", 0, 3, 0.5, -45)]),
    "ac_controlled": (500, [
        ("VS", 1, 0, 2, 0), ("CAP", 1, 2, 1e-5), ("RES", 2, 0, 100), ("CCS", 0, 3, 4, 0, 2),
        ("RES", 3, 0, 50), ("IND", 3, 4, 0.1), ("RES", 4, 0, 25), ("VCS", 5, 0, -0.02, 0, 6),
        ("RES", 5, 0, 100), ("CVS", 6, 0, 30, 0, 3), ("RES", 6, 5, 40), ("VVS", 7, 0, 0.5, 0, 11),
        ("CAP", 7, 0, 2e-5)]),
    "ac_transformer": (100, [
        ("VS", 1, 0, 5, 0), ("RES", 1, 2, 10), ("XFM", 2, 0, 1), ("+", 3, 0, 3), ("RES", 3, 0, 90),
        ("CAP", 3, 0, 1e-4)]),
    "ac_transformer_floating": (1000, [
        ("VS", 1, 0, 1, 0), ("RES", 1, 2, 5), ("XFM", 2, 3, 2), ("+", 4, 5, 1), ("RES", 3, 0, 1),
        ("RES", 4, 5, 2), ("RES", 5, 0, 3), ("IND", 4, 0, 0.001)]),
    "ac_coupled_coils": (5000, [
        ("VS", 1, 0, 1, 0), ("RES", 1, 2, 50), ("ML", 2, 0, 0.01, 0.004), ("+", 3, 0, 0.02),
        ("RES", 3, 0, 100)]),
    "ac_coupled_reversed": (5000, [
        ("VS", 1, 0, 1, 45), ("RES", 1, 2, 20), ("ML", 2, 4, 0.005, 0.003), ("+", 0, 3, 0.004),
        ("RES", 3, 0, 30), ("CAP", 4, 0, 1e-5)]),
    "ac_shared_sensing": (1000, [
        ("VS", 1, 0, 10, 0), ("RES", 1, 2, 50), ("CAP", 2, 0, 2e-5), ("CCS", 0, 3, 2, 0, 3), ("IND", 3, 0, 0.05),
        ("CVS", 4, 0, 30, 0, 3), ("RES", 4, 0, 100), ("CCS", 0, 5, -1.5, 0, 3), ("RES", 5, 0, 20),
        ("CVS", 6, 0, 5, 0, 5), ("CCS", 0, 6, 1, 0, 5), ("RES", 6, 0, 10)]),
    "ac_opamp_filter": (1000, [
        ("VS", 1, 0, 1, 0), ("RES", 1, 2, 1000), ("CAP", 2, 3, 1e-7), ("RES", 2, 3, 10000),
        ("IOA", 0, 2, 0, 0, 0, 3), ("RES", 3, 0, 2000)]),
}

OPAMP_GAIN = "1e9"  # the ideal op amp and the nullor pair as a very high gain


def full(d):
    code, f, t, *rest = d
    rest += [0] * (4 - len(rest))
    v1, v2, cont, out = rest
    return code, f, t, float(v1), float(v2), int(cont), int(out)


def v(n):
    return f"v({n})" if n else "0"


def netlist(name, slots, ac, omega):
    slots = [full(d) for d in slots]
    device_slot = {}  # device number -> slot
    k = 0
    for s, d in enumerate(slots, 1):
        if d[0] != "+":
            k += 1
            device_slot[k] = s
    lines = [name, f"* zarb {'ac' if ac else 'dc'}"]
    if ac:
        lines.append(f"* zarb frequency {omega!r}")
    for code, f, t, v1, v2, cont, out in slots:
        lines.append(f"* zarb slot {code} {f} {t} {out} {cont} {v1!r} {v2!r}")
    el, lets = [], []

    def ammeter(s):  # the current of slot s flows through VA<s>
        return f"va{s}"

    # the norator of the nullor pair: the NUL device before it
    for s, (code, f, t, v1, v2, cont, out) in enumerate(slots, 1):
        src = f"DC 0 AC {v1!r} {v2!r}" if ac else f"DC {v1!r}"
        vd = f"{v(f)}-{v(t)}"
        idv = f"i({ammeter(s)})"
        if code == "VS":
            el.append(f"V{s} {f} {t} {src}")
            idv = f"i(V{s})"
        elif code == "CS":
            el += [f"I{s} {f} n{s} {src}", f"{ammeter(s)} n{s} {t} 0"]
        elif code in ("RES", "CAP", "IND"):
            el += [f"{ {'RES': 'R', 'CAP': 'C', 'IND': 'L'}[code]}{s} {f} n{s} {v1!r}", f"{ammeter(s)} n{s} {t} 0"]
        elif code == "SCR":
            el.append(f"{ammeter(s)} {f} {t} 0")
        elif code == "OCR":
            idv = "0"
        elif code == "NUL":
            idv = "0"
        elif code == "NOR":
            nul = next(j for j in range(s - 1, 0, -1) if slots[j - 1][0] == "NUL")
            _, nf, nt, *_ = slots[nul - 1]
            el += [f"E{s} {f} n{s} {nf} {nt} {OPAMP_GAIN}", f"{ammeter(s)} n{s} {t} 0"]
        elif code == "IOA":
            el += [f"{ammeter(s)} {out} n{s} 0", f"E{s} n{s} 0 {f} {t} {OPAMP_GAIN}"]
            vd = v(out)
        elif code in ("VVS", "VCS", "CVS", "CCS"):
            cs = device_slot[cont]
            cf, ct = slots[cs - 1][1], slots[cs - 1][2]
            sense = f"V{cs}" if slots[cs - 1][0] == "VS" else ammeter(cs)
            kind = {"VVS": "E", "VCS": "G", "CVS": "H", "CCS": "F"}[code]
            ctrl = f"{cf} {ct}" if code in ("VVS", "VCS") else sense
            el += [f"{kind}{s} {f} n{s} {ctrl} {v1!r}", f"{ammeter(s)} n{s} {t} 0"]
        elif code == "XFM":
            f2, t2, ns = slots[s][1], slots[s][2], slots[s][3]
            n = ns / v1
            el += [f"{ammeter(s)} {f} p{s} 0", f"{ammeter(s + 1)} {f2} q{s} 0",
                   f"E{s} q{s} {t2} p{s} {t} {n!r}", f"F{s} p{s} {t} {ammeter(s + 1)} {-n!r}"]
        elif code == "ML":
            f2, t2, l2 = slots[s][1], slots[s][2], slots[s][3]
            k_ = v2 / math.sqrt(v1 * l2)
            el += [f"{ammeter(s)} {f} p{s} 0", f"L{s} p{s} {t} {v1!r}",
                   f"{ammeter(s + 1)} {f2} q{s} 0", f"L{s + 1} q{s} {t2} {l2!r}",
                   f"K{s} L{s} L{s + 1} {k_!r}"]
        elif code == "+":
            pass  # written with its device
        else:
            raise ValueError(code)
        if code == "+":
            vd = f"{v(f)}-{v(t)}"
            idv = f"i({ammeter(s)})"
        lets.append(f"let vd{s} = {vd}")
        lets.append(f"let id{s} = {idv}")
    lines += el
    lines += [".control", "set numdgt=12"]
    if ac:
        f_hz = omega / (2 * math.pi)
        lines.append(f"ac lin 1 {f_hz!r} {f_hz!r}")
    else:
        lines.append("op")
    lines += lets
    lines += [f"print {x.split()[1]}" for x in lets]
    lines += [".endc", ".end", ""]
    return "\n".join(lines)


def main():
    jobs = [(n, s, False, 0.0) for n, s in DC.items()] + [(n, s, True, w) for n, (w, s) in AC.items()]
    wanted = sys.argv[1:]  # names to write; all of them when none are given
    for name, slots, ac, omega in jobs:
        if wanted and name not in wanted:
            continue
        cir = HERE / f"{name}.cir"
        cir.write_text(netlist(name, slots, ac, omega))
        # ngspice ends with status 1 here (a control block runs no ".print"
        # analysis), so the check is that every slot's two results are there.
        run = subprocess.run(["ngspice", "-b", str(cir.name)], cwd=HERE, capture_output=True, text=True)
        for s in range(1, len(slots) + 1):
            for q in ("vd", "id"):
                if f"\n{q}{s} = " not in run.stdout:
                    raise SystemExit(f"{name}: no {q}{s} in\n{run.stdout}\n{run.stderr}")
        (HERE / f"{name}.out").write_text(run.stdout)
        print(name, "ok")


if __name__ == "__main__":
    main()
