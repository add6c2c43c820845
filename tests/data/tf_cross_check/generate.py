#!/usr/bin/env python3
"""Writes the transfer-function cross-check circuits as ngspice netlists and
records ngspice's poles, zeros and frequency responses next to them. Run once
by hand (needs ngspice); the unit test reads only the files it leaves behind.

Each NAME.cir holds the circuit as "* zarb" comment lines (one per device:
code, fromNode, toNode, outNode, contDevice, value1, value2; then the output
device and kind, 1 voltage or 2 current) and as the equivalent SPICE netlist,
whose elements come from ../cross_check/generate.py (the NOA is added here:
the one-pole op amp with DC gain A0 and gain-bandwidth product GBP, drawing no
input current). The control block runs ngspice's pole-zero analysis from the
input source to the output (poles after "zarb pol", zeros after "zarb zer")
and an AC analysis at each check frequency,
printing the output phasor "hK = re,im" for the unit input at omega K.
NAME.out is ngspice's standard output.
"""
import math
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "cross_check"))
import generate as base  # noqa: E402

# name: (devices, (output device, kind), check frequencies in rad/sec).
# Devices as in ../cross_check/generate.py: (code, from, to, value1, value2, contDevice, outNode).
CIRCUITS = {
    "tf_order0_vvs": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 1000), ("RES", 2, 0, 3000), ("VVS", 3, 0, -2, 0, 3), ("RES", 3, 0, 500)],
        (5, 1), [1.0, 1000.0]),
    "tf_rc_lowpass": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 1000), ("CAP", 2, 0, 1e-6)],
        (3, 1), [100.0, 1000.0, 10000.0]),
    "tf_rlc_bandpass": (
        [("VS", 1, 0, 1), ("IND", 1, 2, 0.1), ("CAP", 2, 3, 1e-6), ("RES", 3, 0, 100)],
        (4, 1), [1000.0, 3162.0, 10000.0]),
    "tf_input_current": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 50), ("IND", 2, 3, 0.01), ("CAP", 3, 0, 1e-5), ("RES", 3, 0, 200),
         ("CAP", 2, 0, 2e-6)],
        (1, 2), [100.0, 3000.0, 30000.0]),
    "tf_cap_current": (
        [("CS", 0, 1, 1), ("RES", 1, 0, 100), ("CAP", 1, 2, 1e-5), ("IND", 2, 0, 0.01)],
        (3, 2), [100.0, 3162.0, 100000.0]),
    "tf_sallen_key_ioa": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 10000), ("RES", 2, 3, 10000), ("CAP", 2, 4, 2e-8), ("CAP", 3, 0, 1e-8),
         ("IOA", 3, 4, 0, 0, 0, 4), ("RES", 4, 0, 2000)],
        (6, 2), [1000.0, 7071.0, 50000.0]),
    "tf_noa_amplifier": (
        [("VS", 1, 0, 1), ("NOA", 1, 2, 1e5, 1e6, 0, 3), ("RES", 3, 2, 9000), ("RES", 2, 0, 1000),
         ("RES", 3, 0, 10000)],
        (2, 1), [1000.0, 100000.0, 1e6]),
    "tf_noa_filter_current": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 1000), ("CAP", 2, 3, 1e-7), ("RES", 2, 3, 10000),
         ("NOA", 0, 2, 2e5, 6.283e6, 0, 3), ("RES", 3, 0, 2000)],
        (5, 2), [100.0, 1000.0, 1e5]),
    "tf_controlled_sources": (
        [("CS", 0, 1, 1), ("RES", 1, 0, 1000), ("CAP", 1, 0, 1e-6), ("VCS", 0, 2, 0.01, 0, 2),
         ("RES", 2, 0, 2000), ("IND", 2, 3, 0.05), ("CCS", 0, 3, 3, 0, 6), ("RES", 3, 0, 500),
         ("CVS", 4, 0, 100, 0, 8), ("RES", 4, 0, 1000), ("CAP", 4, 3, 1e-6)],
        (10, 2), [100.0, 1000.0, 10000.0]),
    "tf_order4_vvs_current": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 1000), ("CAP", 2, 0, 1e-6), ("VVS", 3, 0, -2, 0, 3), ("RES", 3, 4, 100),
         ("IND", 4, 5, 0.1), ("CAP", 5, 0, 1e-6), ("RES", 5, 0, 1000), ("CAP", 4, 0, 2e-7)],
        (8, 2), [300.0, 3000.0, 30000.0]),
    "tf_order5_noa_buffer": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 1000), ("CAP", 2, 0, 1e-7), ("IND", 2, 3, 0.01), ("CAP", 3, 0, 1e-7),
         ("NOA", 3, 4, 1e5, 1e7, 0, 4), ("RES", 4, 5, 1000), ("CAP", 5, 0, 1e-8)],
        (8, 1), [1000.0, 30000.0, 1e6]),
    "tf_ladder6": (
        [("VS", 1, 0, 1), ("RES", 1, 2, 1), ("IND", 2, 3, 0.518e-3), ("CAP", 3, 0, 1.414e-3), ("IND", 3, 4, 1.932e-3),
         ("CAP", 4, 0, 1.932e-3), ("IND", 4, 5, 1.414e-3), ("CAP", 5, 0, 0.518e-3), ("RES", 5, 0, 1)],
        (7, 2), [300.0, 1000.0, 3000.0]),
}


def noa_elements(k, f, t, out, a0, gbp):
    """The one-pole op amp: v' = GBP (V+ - V-) - (GBP / A0) v, output current through va<k>."""
    return [f"Gn{k} 0 nn{k} {f} {t} {gbp!r}", f"Rn{k} nn{k} 0 {a0 / gbp!r}", f"Cn{k} nn{k} 0 1",
            f"En{k} m{k} 0 nn{k} 0 1", f"va{k} {out} m{k} 0"]


def netlist(name, devices, output, omegas):
    devices = [base.full(d) for d in devices]
    # The shared element rules, with every NOA left out (an open circuit adds nothing).
    plain = [("OCR",) + d[1:] if d[0] == "NOA" else d for d in devices]
    shared = base.netlist(name, plain, True, 1.0).split("\n")
    elements = []
    for x in shared[1:shared.index(".control")]:
        if x.startswith("*"):
            continue
        if x[0] == "H":
            # ngspice's pole-zero analysis gets the poles wrong when a CCVS
            # takes part in the dynamics (its AC analysis is right); the same
            # source as a CCCS into 1 ohm driving a VCVS is handled.
            name_, pos, neg, sense, gain = x.split()
            elements += [f"F{name_} 0 x{name_} {sense} 1", f"R{name_} x{name_} 0 1",
                         f"E{name_} {pos} {neg} x{name_} 0 {gain}"]
            continue
        elements.append(x)
    for k, (code, f, t, v1, v2, cont, out) in enumerate(devices, 1):
        if code == "NOA":
            elements += noa_elements(k, f, t, out, v1, v2)

    src = next(k for k, d in enumerate(devices, 1) if d[0] in ("VS", "CS"))
    code, sf, st, *_ = devices[src - 1]
    k, kind = output
    code_o, of, ot, _, _, _, oo = devices[k - 1]
    if kind == 2:  # a current becomes the voltage of node hout
        meter = f"V{k}" if code_o == "VS" else f"va{k}"
        elements += [f"Hout hout 0 {meter} 1", "Rout hout 0 1"]
        onodes, expr = ("hout", "0"), "v(hout)"
    elif code_o in ("IOA", "NOA"):
        onodes, expr = (str(oo), "0"), base.v(oo)
    else:
        onodes, expr = (str(of), str(ot)), f"{base.v(of)}-{base.v(ot)}"

    lines = [name]
    for code_d, f, t, v1, v2, cont, out in devices:
        lines.append(f"* zarb device {code_d} {f} {t} {out} {cont} {v1!r} {v2!r}")
    lines.append(f"* zarb output {k} {kind}")
    lines += elements
    lines += [".control", "set numdgt=12"]
    pz = f"pz {sf} {st} {onodes[0]} {onodes[1]} {'vol' if code == 'VS' else 'cur'}"
    lines += ["echo zarb pol", f"{pz} pol", "print all"]  # one analysis each: a single root prints as "all = "
    if not (kind == 2 and k == src and code == "VS"):
        lines += ["echo zarb zer", f"{pz} zer", "print all"]
    for i, w in enumerate(omegas):
        f_hz = w / (2 * math.pi)
        lines += [f"* zarb omega {i} {w!r}", f"ac lin 1 {f_hz!r} {f_hz!r}", f"let h{i} = {expr}", f"print h{i}"]
    lines += [".endc", ".end", ""]
    return "\n".join(lines)


def run_ngspice(cir):
    return subprocess.run(["ngspice", "-b", cir.name], cwd=HERE, capture_output=True, text=True)


def port_zeros(name, devices, src):
    """The pole-zero analysis gives up on the zeros of the input source's own
    current (the input admittance); they are the poles of the impedance seen
    from the source's nodes, driven by a current instead (NAME.port)."""
    code, f, t, *rest = devices[src - 1]
    driven = list(devices)
    driven[src - 1] = ("CS", f, t, 1)
    port = HERE / f"{name}.port"
    port.write_text(netlist(f"{name}_port", driven, (src, 1), []))
    out = run_ngspice(port).stdout
    roots = out[out.index("zarb pol"):].split("zarb zer")[0]
    return "zarb zer (the poles of the impedance at the source's nodes, from " + port.name + ")" + \
        roots[len("zarb pol"):]


def main():
    for name, (devices, output, omegas) in CIRCUITS.items():
        cir = HERE / f"{name}.cir"
        cir.write_text(netlist(name, devices, output, omegas))
        run = run_ngspice(cir)
        for i in range(len(omegas)):
            if f"\nh{i} = " not in run.stdout:
                raise SystemExit(f"{name}: no h{i} in\n{run.stdout}\n{run.stderr}")
        text = run.stdout + run.stderr
        src = next(k for k, d in enumerate(devices, 1) if d[0] in ("VS", "CS"))
        if output == (src, 2) and devices[src - 1][0] == "VS":
            text += port_zeros(name, devices, src)
        (HERE / f"{name}.out").write_text(text)
        print(name, "ok")


if __name__ == "__main__":
    main()
