#!/usr/bin/env python3
"""Whole-process timings: each program's scripted run against ngspice -b on the
same circuit and against the program's own bare start.

Usage: bench/end_to_end.py BUILD_DIR [--runs N] [--hyperfine]

The circuits are netlists below, imported with zarbnet; the ngspice decks are
their zarbnet export --probe decks (the transfer-function deck also gets the
201-point sweep the program plots). Before it is timed, every ngspice deck is
run once and its output checked against what our program prints on the same
circuit (bench/peer_check.py): a deck ngspice does not finish, or whose values
are not ours within the cross-check's tolerances, is reported as failed and
not timed, and the next deck of its analysis is tried (the transfer function
without its pole-zero analysis, the time run at a finer step). Times are
medians of N runs with the output sent to /dev/null, taken by a plain loop
(build/bench/process_runs) that starts each process directly, the commands
taking turns; with --hyperfine they are taken by hyperfine, which starts each
command through a shell to redirect its input and subtracts the shell's own
start (hyperfine 1.15 cannot feed a file to a command without a shell), a
correction it calls inaccurate below 5 ms. Peak memory is the largest resident
size of the runs.
"""
import argparse
import json
import os
import platform
import shlex
import shutil
import subprocess
import sys
import tempfile

import peer_check


def ladder_dc():
    lines = ["* 40-device resistor ladder", "V1 1 0 10"]
    lines += [f"RS{k} {k} {k + 1} 100" for k in range(1, 21)]
    lines += [f"RP{k} {k} 0 1k" for k in range(2, 21)]
    return lines


def ladder_ac():
    # Eight RLC sections, every second coil coupled to the one before it,
    # shunt resistors up to 40 devices.
    lines = ["* 40-device RLC ladder with coupled coils", "V1 1 0 AC 1"]
    node, devices = 1, 1
    for sec in range(8):
        lines += [f"R{sec} {node} {node + 1} 10", f"L{sec} {node + 1} {node + 2} 1m", f"C{sec} {node + 2} 0 1u"]
        devices += 3
        if sec % 2 == 1:
            lines.append(f"K{sec} L{sec - 1} L{sec} 0.2")
            devices -= 1  # the two coils are one device
        node += 2
    k = 0
    while devices < 40:
        lines.append(f"RP{k} {k % (node - 1) + 2} 0 1k")
        k += 1
        devices += 1
    return lines


def ladder_tf():
    lines = ["* order-10 LC ladder", "V1 1 0 DC 0 AC 1", "RS 1 2 50"]
    for k in range(5):
        lines += [f"L{k} {k + 2} {k + 3} 1m", f"C{k} {k + 3} 0 1u"]
    return lines + ["RL 7 0 50"]


def ladder_tr():
    lines = ["* order-6 RLC ladder under a step", "V1 1 0 1", "RS 1 2 10"]
    for k in range(3):
        lines += [f"L{k} {k + 2} {k + 3} 10m ic=0.01", f"C{k} {k + 3} 0 100u"]
    return lines + ["RL 5 0 20"]


# analysis, program, netlist, circuit name, import options, export options, script
CASES = [
    ("DC, 40-device resistor ladder, every page", "dc", ladder_dc, "LADDC", [], [],
     "\nL\nLADDC\nR\nP\nP\nP\nP\n\nX\n"),
    ("AC, 40-device RLC ladder with coupled coils, V and C pages", "ac", ladder_ac, "LADAC", [], [],
     "\nL\nLADAC\nR\nV\nP\nP\nP\nP\n\nC\nP\nP\nP\nP\n\nX\nX\n"),
    ("TF, order-10 LC ladder: R, T, P, Z, G, 201-point F sweep", "tf", ladder_tf, "LADTF", ["--output", "v:RL"],
     ["--omega", "1000", "--sweep", "10", "1e5"],
     "\n1\n200\nL\nLADTF\nR\nT\n\nP\n\nZ\n\nG\n1000\nF\n10 1e5\nN\n\n\nX\nX\n"),
    ("TR, order-6 RLC step: three term listings, 200-point plot at iteration count 3", "tr", ladder_tr, "LADTR",
     ["--output", "v:RL"], ["--tstop", "0.1", "--points", "200", "--iterations", "3"],
     "\nL\nLADTR\nR\n8\n3\n1\n\n3\n\n5\n\n6\n0.1\n\n\nX\nX\n"),
]
BARE_SCRIPT = "\nX\n"  # the banner, the menu, X


def run(cmd, cwd, stdin_path=None, check=True):
    with open(stdin_path or os.devnull, "rb") as fin, open(os.devnull, "wb") as fout:
        result = subprocess.run(cmd, cwd=cwd, stdin=fin, stdout=fout, stderr=subprocess.PIPE)
    if check and result.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    return result


def prepare(build, work):
    zarbnet = os.path.join(build, "zarbnet")
    jobs = []
    for analysis, prog, netlist, name, import_opts, export_opts, script in CASES:
        with open(os.path.join(work, name + ".cir"), "w") as f:
            f.write("\n".join(netlist()) + "\n.end\n")
        run([zarbnet, "import", name + ".cir", "--program", prog, "-o", name] + import_opts, work)
        ext = {"dc": ".CDC", "ac": ".CAC", "tf": ".CTF", "tr": ".CTR"}[prog]
        deck = os.path.join(work, name + "-ngspice.cir")
        run([zarbnet, "export", name + ext, "--probe", "-o", deck] + export_opts, work)
        if prog == "tf":
            # The program's F sweep: 201 points from 10 to 1e5 rad/sec, 50 a decade.
            text = open(deck).read()
            sweep = "ac dec 50 1.5915494309189535 15915.494309189535\nprint vdb(out)\n"
            open(deck, "w").write(text.replace(".endc", sweep + ".endc", 1))
        for suffix, text in (("", script), ("-bare", BARE_SCRIPT)):
            with open(os.path.join(work, f"{name}{suffix}.in"), "w") as f:
                f.write(text)
        program = os.path.join(build, "zarb" + prog)
        run([program], work, os.path.join(work, name + ".in"))  # the script runs through to X
        jobs.append((analysis, prog, program, name, deck, script))
    return jobs


def process_runs(build, commands, cwd, runs):
    """Median wall seconds, peak KiB and median processor seconds of each (argv, stdin)."""
    argv = [os.path.join(build, "bench", "process_runs"), str(runs), "5"]
    for cmd, stdin_path in commands:
        argv += ["--", stdin_path or "-"] + cmd
    out = subprocess.run(argv, cwd=cwd, check=True, capture_output=True, text=True).stdout.split("\n")
    rows = [line.split() for line in out if line.strip()]
    return [(float(wall) / 1e3, int(kib), float(cpu) / 1e3) for wall, kib, cpu in rows]


def medians_hyperfine(commands, cwd, runs):
    out = os.path.join(cwd, "hyperfine.json")
    shells = [shlex.join(c) + (f" < {shlex.quote(i)}" if i else "") + " > /dev/null 2>&1" for c, i in commands]
    subprocess.run(["hyperfine", "--style", "none", "--warmup", "5", "--runs", str(runs), "--export-json", out,
                    "-i"] + shells, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [r["median"] for r in json.load(open(out))["results"]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--hyperfine", action="store_true", help="take the times with hyperfine")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    ngspice = shutil.which("ngspice")
    if not ngspice:
        sys.exit("ngspice is not installed (tools/setup.sh bench installs it)")
    if args.hyperfine and not shutil.which("hyperfine"):
        sys.exit("hyperfine is not installed (tools/setup.sh bench installs it)")
    floor = os.path.join(build, "bench", "bare_process")
    if not os.path.exists(os.path.join(build, "bench", "process_runs")):
        sys.exit(f"{build}/bench/process_runs is missing: configure with -DZARB_BENCH=ON and build")
    with tempfile.TemporaryDirectory(prefix="zarb-e2e-") as work:
        jobs = prepare(build, work)
        rows, peers = [], []
        floor_ms = None
        for analysis, kind, program, name, deck, script in jobs:
            peer, tried = peer_deck(kind, program, work, name, deck, script)
            peers.append((analysis, tried))
            commands = [([program], os.path.join(work, name + ".in")), ([program], os.path.join(work, name + "-bare.in")),
                        ([floor], None)]
            if peer:
                commands.append(([ngspice, "-b", peer], None))
            measured = process_runs(build, commands, work, args.runs)
            medians = [m * 1e3 for m, _, _ in measured]
            if args.hyperfine:
                medians = [m * 1e3 for m in medians_hyperfine(commands, work, args.runs)]
            cpu = [c * 1e3 for _, _, c in measured]
            memory = [kib for _, kib, _ in measured]
            floor_ms = medians[2] if floor_ms is None else min(floor_ms, medians[2])
            ng = (medians[3], cpu[3], memory[3]) if peer else None
            rows.append((analysis, ng, medians[:2], cpu[:3], memory[0]))
    method = "hyperfine" if args.hyperfine else "a plain loop, the commands taking turns"
    print(f"\nWhole processes, medians of {args.runs} runs ({method}); ratio = ngspice / ours")
    print(f"Machine: {cpu_model()}, {os.cpu_count()} CPUs, {platform.system()} {platform.release()}, "
          f"load average {os.getloadavg()[0]:.1f}\n")
    print("| analysis (scripted, piped) | ngspice -b | ours | ratio | ours, bare start | ours / bare "
          "| peak memory ngspice | ours |")
    print("|---|---|---|---|---|---|---|---|")
    for analysis, ng, (ours, bare), _, mem_ours in rows:
        theirs = (f"{ng[0]:.2f} ms", ratio(ng[0], ours, "x"), f"{ng[2] / 1024:.1f} MB") if ng else ("failed", "n/a", "n/a")
        print(f"| {analysis} | {theirs[0]} | {ours:.2f} ms | {theirs[1]} | {bare:.2f} ms "
              f"| {ratio(ours, bare)} | {theirs[2]} | {mem_ours / 1024:.1f} MB |")
    print(f"\nA process that prints one line, linked as the programs are: {floor_ms:.2f} ms")
    if args.hyperfine:
        print("(hyperfine subtracts the start of the shell that redirects the input; for commands of about a\n"
              "millisecond that correction is as large as the command, so 0.00 ms means corrected to nothing)")
    print("\nProcessor time (user + system, medians of the plain loop), less disturbed by a loaded machine:\n")
    print("| analysis | ngspice -b | ours | ratio | ours, bare start | ours / bare | one-line process |")
    print("|---|---|---|---|---|---|---|")
    for analysis, ng, _, (ours, bare, floor_cpu), _ in rows:
        theirs = (f"{ng[1]:.2f} ms", ratio(ng[1], ours, "x")) if ng else ("failed", "n/a")
        print(f"| {analysis.split(',')[0]} | {theirs[0]} | {ours:.2f} ms | {theirs[1]} | {bare:.2f} ms "
              f"| {ratio(ours, bare)} | {floor_cpu:.2f} ms |")
    print("\nThe ngspice decks, each run once and checked against our program's output before it is timed\n"
          "(the first that passes is timed):\n")
    for analysis, tried in peers:
        print(f"- {analysis.split(',')[0]}:")
        for what, passed, summary in tried:
            print(f"  - {what}: {'passed' if passed else 'FAILED'}: {summary}{'; timed' if passed else ''}")


def peer_deck(kind, program, work, name, deck, script):
    """The first of the analysis's ngspice decks that passes its check (None if
    none does), and what each deck tried gave: (what, passed, summary)."""
    ours = peer_check.our_values(kind, program, work, name, script)
    tried = []
    for k, (what, text) in enumerate(peer_check.peer_decks(kind, open(deck).read())):
        path = os.path.join(work, f"{name}-peer{k}.cir")
        with open(path, "w") as f:
            f.write(text)
        passed, summary = peer_check.check(kind, path, work, ours)
        tried.append((what, passed, summary))
        if passed:
            return path, tried
    return None, tried


def ratio(a, b, unit=""):
    """a / b, or n/a when b is no time (hyperfine's shell correction can take a
    command below zero)."""
    return f"{a / b:.{1 if unit else 2}f}{unit}" if b > 0 else "n/a"


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.machine()


if __name__ == "__main__":
    main()
