#!/usr/bin/env bash
# Runs the README's commands as written, from the repository root where the
# README says to run them: the scripted example (its result rows must be the
# README's own table), the worked examples of the CSV tables, `make run` for every program (left with X, and ended by
# end of input without a make error, and with ARGS), and the two tools that
# rebuild examples/, whose files must equal the ones there; make run stays
# quiet and refuses a wrong P= before it builds.
# Usage: readme_commands.sh SOURCE_DIR BUILD_DIR
set -u
src=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
cd "$src"
unset MAKEFLAGS MAKELEVEL MFLAGS  # a make of our own, not a sub-make of the one running the tests
fail=0
problem() { echo "README: $*"; fail=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The scripted example: the one README line that pipes answers into a program.
example=$(grep -E "printf '.*' \| .*build/zarb" README.md)
if [ "$(printf '%s\n' "$example" | grep -c .)" -ne 1 ]; then
  problem "expected one scripted example, found: $example"
else
  # Built elsewhere than build/, the same command runs that build's program.
  [ "$bin" = "$src/build" ] || example=$(sed -E "s#(\.\./)?build/#$bin/#g" <<<"$example")
  bash -c "$example" >"$work/example.out" 2>&1 || problem "the scripted example failed: $example"
  grep -q "No file found" "$work/example.out" && problem "the scripted example found no file: $example"
  rows=$(grep -E '^     \| # ' README.md | head -3)
  [ -n "$rows" ] || problem "no DC result rows in the README"
  while IFS= read -r row; do
    grep -qF -- "$row" "$work/example.out" || problem "the scripted example does not print: $row"
  done <<<"$rows"
fi

# The worked examples of the CSV tables: their commands run in a copy of
# work/ (one session, as the README runs them one after the other) print what
# the README shows, blanks aside (ls sets its columns by the terminal).
mkdir -p "$work/csv/work" && cp examples/* "$work/csv/work/"
python3 - "$bin" "$work/csv" <<'PYTHON' || problem "the CSV examples do not print what the README shows"
import re, subprocess, sys
bin_dir, root = sys.argv[1], sys.argv[2]
blocks = re.findall(r"^```\n(\$ .*?)^```$", open("README.md").read(), re.S | re.M)
session = [b for b in blocks if "--csv" in b]
commands, expected = [], []
for block in session:
    for line in block.splitlines():
        if line.startswith("$ "):
            commands.append(line[2:].replace("../build/", bin_dir + "/"))
        else:
            expected.append(line)
if len(session) != 2 or not commands:
    sys.exit(f"expected two blocks of CSV examples, found {len(session)}")
done = subprocess.run(["bash", "-e", "-c", "\n".join(commands)], cwd=root, capture_output=True, text=True)
said, want = done.stdout.split(), "\n".join(expected).split()
if done.returncode != 0 or said != want:
    for a, b in zip(said + [""] * len(want), want + [""] * len(said)):
        if a != b:
            print(f"README shows {b!r}, the run prints {a!r}")
            break
    sys.exit(1)
PYTHON

# make run, for each program: X ends it (status 0), and so does end of input
# (the program's status 1), both without a make error line.
declare -A title=([dc]="DC ANALYSIS" [ac]="AC ANALYSIS" [tf]="TRANSFER FUNCTION ANALYSIS" [tr]="TRANSIENT ANALYSIS")
for p in dc ac tf tr; do
  printf '\nX\n' | make run P=$p BUILD="$bin" >"$work/run.out" 2>&1 ||
    problem "make run P=$p failed: $(tail -3 "$work/run.out")"
  grep -qF "${title[$p]}" "$work/run.out" || problem "make run P=$p did not start zarb$p"
done
make run BUILD="$bin" </dev/null >"$work/eof.out" 2>&1 || problem "make run ended by end of input failed"
grep -q "Error" "$work/eof.out" && problem "make run ended by end of input printed: $(grep Error "$work/eof.out")"

# make run is quiet: make's children print no directory lines, and a wrong
# program is refused before anything is set up or built.
if grep -E 'Entering directory|Leaving directory' "$work/run.out" "$work/eof.out"; then
  problem "make run printed make's directory lines"
fi
make run P=xx BUILD="$work/refused" >"$work/refused.out" 2>&1 && problem "make run P=xx was not refused"
grep -q "P=xx is no program" "$work/refused.out" || problem "make run P=xx printed: $(cat "$work/refused.out")"
[ -e "$work/refused" ] && problem "make run P=xx built something before it refused"

# The option a plotting program takes through make run.
printf '\nX\n' | make run P=tf ARGS='--png plots' BUILD="$bin" >"$work/args.out" 2>&1 ||
  problem "make run P=tf ARGS='--png plots' failed: $(tail -3 "$work/args.out")"

# tools/make_examples.sh and tools/make_plot_examples.py rebuild exactly the files of examples/.
mkdir -p "$work/copy/tools" "$work/copy/examples"
cp tools/make_examples.sh "$work/copy/tools/"
"$work/copy/tools/make_examples.sh" "$bin" >"$work/examples.out" 2>&1 || problem "make_examples.sh failed: $(cat "$work/examples.out")"
python3 tools/make_plot_examples.py "$work/copy/examples" >"$work/plots.out" 2>&1 ||
  problem "make_plot_examples.py failed: $(cat "$work/plots.out")"
for f in examples/*; do
  cmp -s "$f" "$work/copy/examples/$(basename "$f")" || problem "the tools do not rebuild $f"
done

[ "$fail" -eq 0 ] && echo "README commands: all ran as written"
exit "$fail"
