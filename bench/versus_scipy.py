#!/usr/bin/env python3
"""In-process times against scipy on the same problems: the transfer-function
work of zarbtf's R, P and Z, and the transient work of zarbtr's R and a
200-point plot, on RC ladders of orders 2 to 10 (transient 2 to 9) whose
capacitors spread over 0, 6 and 12 decades.

Usage: bench/versus_scipy.py BUILD_DIR [--rounds N] [--target SECONDS]

Ours is timed inside build/bench/inprocess_runs, which also gives the
ladder's values; scipy gets the ladder's state model (the capacitor voltages
as states, built here once): for the transfer function signal.ss2tf and
numpy.roots of the denominator and the numerator, for the transient
signal.step from the initial state at the 201 sample times. Every case is timed in rounds, ours and
scipy's taking turns within a round (which goes first alternates), each turn a
batch of runs of about --target seconds; the times are the medians of the
rounds' times a run. scipy's poles and zeros are compared with ours (the
largest distance relative to the root's size), and its samples with our
closed form (relative to the largest sample), so that both solve the same
problem and a reader sees how near scipy's double-precision answers come.
"""
import argparse
import os
import platform
import statistics
import subprocess
import sys
import time

try:
    import numpy
    from scipy import signal
except ImportError:
    sys.exit("numpy and scipy are missing for " + sys.executable +
             " (tools/setup.sh bench installs python3-scipy for /usr/bin/python3)")

ORDERS = {"tf": range(2, 11), "tr": range(2, 10)}  # zarbtr takes 9 states
SPREADS = (0, 6, 12)
TITLES = {
    "tf": "modelling, N(s)/D(s), poles and zeros (zarbtf R, P, Z) against signal.ss2tf and numpy.roots "
          "of both polynomials",
    "tr": "modelling, the expansion of the complete step response and its 201 samples (zarbtr R and a "
          "200-point plot) against signal.step at the 201 times from the initial state",
}


class Ours:
    """The in-process timer, a child process answering one command a line."""

    def __init__(self, build):
        exe = os.path.join(build, "bench", "inprocess_runs")
        if not os.path.exists(exe):
            sys.exit(f"{exe} is missing: configure with -DZARB_BENCH=ON and build the target benchmarks")
        self.proc = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def model(self, kind, order, decades):
        """The ladder's state model (the capacitor voltages; the input the
        source's voltage, the output the source's current for tf and the last
        capacitor's voltage for tr), our roots and the end of the time run."""
        rows = {}
        line = self.ask(f"model {kind} {order} {decades}")
        while line != "end":
            if line == "failed" or line.startswith("unknown"):
                sys.exit(f"inprocess_runs could not analyse the {kind} ladder of order {order}, {decades} decades")
            name, *values = line.split()
            rows[name] = [float(v) for v in values]
            line = self.proc.stdout.readline().strip()
        r, c = rows["r"], rows["c"]
        a = numpy.zeros((order, order))
        for k in range(order):
            # C_k v_k' = (v_(k-1) - v_k) / R_k - (v_k - v_(k+1)) / R_(k+1), v_(-1) the input
            a[k, k] -= 1.0 / (r[k] * c[k])
            if k > 0:
                a[k, k - 1] += 1.0 / (r[k] * c[k])
            if k + 1 < order:
                a[k, k] -= 1.0 / (r[k + 1] * c[k])
                a[k, k + 1] += 1.0 / (r[k + 1] * c[k])
        b = numpy.zeros((order, 1))
        b[0, 0] = 1.0 / (r[0] * c[0])
        out = numpy.zeros((1, order))
        if kind == "tf":
            # The source current, from its + node through it: (v_0 - u) / R_0.
            out[0, 0], d = 1.0 / r[0], -1.0 / r[0]
        else:
            out[0, order - 1], d = 1.0, 0.0
        pairs = lambda v: [complex(v[i], v[i + 1]) for i in range(0, len(v), 2)]
        return {"a": a, "b": b, "c": out, "d": numpy.array([[d]]), "x0": numpy.array(rows["v0"]),
                "t": rows["t"][0], "poles": pairs(rows["poles"]), "zeros": pairs(rows["zeros"])}

    def time(self, kind, order, decades, runs):
        answer = self.ask(f"time {kind} {order} {decades} {runs}")
        if answer == "failed":
            sys.exit(f"our {kind} run of order {order}, {decades} decades failed")
        return float(answer) * 1e-9

    def samples(self, kind, order, decades):
        return [float(v) for v in self.ask(f"samples {kind} {order} {decades}").split()]


def scipy_tf(m):
    num, den = signal.ss2tf(m["a"], m["b"], m["c"], m["d"])
    return numpy.roots(den), numpy.roots(num[0])


def scipy_tr(m, times):
    return signal.step((m["a"], m["b"], m["c"], m["d"]), X0=m["x0"], T=times)[1]


def time_scipy(work, runs):
    start = time.perf_counter()
    for _ in range(runs):
        work()
    return (time.perf_counter() - start) / runs


def batch(seconds_one, target):
    return max(1, int(target / max(seconds_one, 1e-9)))


def root_distance(ours, theirs):
    """The largest distance of one of our roots to the nearest unused one of
    theirs, relative to the root's size (a root at the origin: to the size of
    the smallest other root); inf when the counts differ."""
    theirs = [complex(z) for z in theirs if numpy.isfinite(z)]
    if len(ours) != len(theirs):
        return float("inf")
    sizes = [abs(z) for z in ours if z != 0]
    worst = 0.0
    for z in sorted(ours, key=abs):
        best = min(range(len(theirs)), key=lambda i: abs(theirs[i] - z))
        size = abs(z) if z != 0 else min(sizes, default=1.0)
        worst = max(worst, abs(theirs[best] - z) / size)
        theirs.pop(best)
    return worst


def measure(ours, kind, order, decades, rounds, target):
    m = ours.model(kind, order, decades)
    if kind == "tf":
        work = lambda: scipy_tf(m)
        poles, zeros = scipy_tf(m)
        agreement = max(root_distance(m["poles"], poles), root_distance(m["zeros"], zeros))
    else:
        times = numpy.linspace(0.0, m["t"], 201)
        work = lambda: scipy_tr(m, times)
        mine = numpy.array(ours.samples(kind, order, decades))
        theirs = scipy_tr(m, times)
        agreement = float(numpy.max(numpy.abs(mine - theirs)) / max(numpy.max(numpy.abs(mine)), 1e-300))
    # Batches of about the target time each, from one run of each first.
    n_ours = batch(ours.time(kind, order, decades, 1), target)
    n_scipy = batch(time_scipy(work, 1), target)
    t_ours, t_scipy = [], []
    for r in range(rounds):
        turns = [lambda: t_ours.append(ours.time(kind, order, decades, n_ours)),
                 lambda: t_scipy.append(time_scipy(work, n_scipy))]
        for turn in turns if r % 2 == 0 else reversed(turns):
            turn()
    return statistics.median(t_ours), statistics.median(t_scipy), agreement


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--target", type=float, default=0.01, help="seconds a batch (default 0.01)")
    args = parser.parse_args()
    ours = Ours(os.path.abspath(args.build))
    print(f"\nIn process, against scipy {__import__('scipy').__version__} (numpy {numpy.__version__}, "
          f"Python {platform.python_version()}): medians of {args.rounds} rounds, ours and scipy taking turns; "
          f"ratio = ours / scipy")
    print(f"Load average at the start: {os.getloadavg()[0]:.1f}")
    for kind in ("tf", "tr"):
        print(f"- {kind.upper()}: {TITLES[kind]}")
    print("\n| order | " + " | ".join(f"{d} decades: ours | scipy | ratio" for d in SPREADS) + " |")
    print("|---|" + "---|---|---|" * len(SPREADS))
    worst = {}
    for kind in ("tf", "tr"):
        for order in ORDERS[kind]:
            cells = []
            for decades in SPREADS:
                t_ours, t_scipy, agreement = measure(ours, kind, order, decades, args.rounds, args.target)
                worst[kind, decades] = max(worst.get((kind, decades), 0.0), agreement)
                cells.append(f"{t_ours * 1e6:.1f} us | {t_scipy * 1e6:.1f} us | {t_ours / t_scipy:.2f}")
            print(f"| {kind.upper()} {order} | " + " | ".join(cells) + " |")
    for kind, what in (("tf", "roots, relative to their size"), ("tr", "samples, relative to the largest")):
        print(f"\nscipy's {what}, against ours (the largest difference over the orders): " +
              ", ".join(f"{d} decades {worst[kind, d]:.1e}" for d in SPREADS))
    print(f"\nLoad average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
