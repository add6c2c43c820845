#!/usr/bin/env bash
# Rebuilds the example circuits in examples/ by typing them into the programs.
# Usage: tools/make_examples.sh [build-folder]
set -eu
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/../examples"

# save PROGRAM NAME EDITOR-ANSWERS DEVICES...: enters the devices (one answer
# per line, the device code first), gives the editor the answers (with \n
# between them: a frequency, an input function, an output selection), leaves
# the editor and saves the circuit under NAME.
save() {
  local program=$1 name=$2 answers=$3; shift 3
  rm -f "$name"
  { printf '\nE\n'; printf '%s\n' "$@"; printf 'END\n%bX\nS\n%s\nX\n' "${answers:+$answers\n}" "${name%.*}"; } |
    "$build/zarb$program" >/dev/null
  [ -f "$name" ] || { echo "could not make $name"; exit 1; }
}

# DC: a divider, a bridge, two op-amp amplifiers and each controlled source.
save dc DIVIDER.CDC  ''  VS '1 0 10'  RES '1 2 1000'  RES '2 0 2000'
save dc BRIDGE.CDC   ''  VS '1 0 10'  RES '1 2 100'  RES '2 0 200'  RES '1 3 150'  RES '3 0 250'  RES '2 3 50'
save dc NONINV.CDC   ''  VS '1 0 1'   IOA '1 2 3'  RES '3 2 9000'  RES '2 0 1000'  RES '3 0 10000'
save dc INVERT.CDC   ''  VS '1 0 1'   RES '1 2 1000'  IOA '0 2 3'  RES '2 3 4700'
save dc VVS.CDC      ''  VS '1 0 2'   RES '1 0 100'  VVS '2 0 5 2'  RES '2 0 50'
save dc VCS.CDC      ''  VS '1 0 3'   RES '1 0 10'   VCS '2 0 0.1 2'  RES '2 0 100'
save dc CVS.CDC      ''  CS '0 1 0.01'  RES '1 0 1000'  CVS '2 0 500 2'  RES '2 0 1000'
save dc CCS.CDC      ''  VS '1 0 5'   RES '1 0 500'  CCS '0 2 100 2'  RES '2 0 10'

# AC: RC and RLC circuits, a phase-shifted source, a transformer, coupled coils;
# S sets the frequency of the sources.
save ac RC.CAC       'S\n1'          VS '1 0 1 0'   RES '1 2 1'  CAP '2 0 1'
save ac RLC.CAC      'S\n316.22775'  VS '1 0 10 0'  RES '1 2 10'  IND '2 3 0.1'  CAP '3 0 1e-4'
save ac PHASE.CAC    'S\n377'        VS '1 0 5 30'  CS '0 2 0.1 -45'  RES '1 2 100'  RES '2 0 50'  CAP '2 0 2e-5'
save ac XFMR.CAC     'S\n1'          VS '1 0 10 0'  RES '1 2 1'  XFM '2 0 1' '3 0 5'  RES '3 0 100'
save ac COUPLED.CAC  'S\n100'        VS '1 0 1 0'   RES '1 2 1'  ML '2 0 0.01' '3 0 0.04' '0.01'  RES '3 0 10'

# TR: I sets the input function (its menu number and parameters, one per
# line), O the output device, here its voltage.
save tr RCSTEP.CTR   'I\n2\n5\nO\n3\nV'        VS '1 0'  RES '1 2 1000'  CAP '2 0 2.2e-4 2'
save tr RLCSTEP.CTR  'I\n2\n1\nO\n4\nV'        VS '1 0'  RES '1 2 2'  IND '2 3 1 0'  CAP '3 0 0.2 0'
save tr RCRAMP.CTR   'I\n3\n2\nO\n2\nV'        VS '1 0'  RES '1 2 1000'  CAP '2 0 2.2e-4 0'
save tr LCCOS.CTR    'I\n4\n1\n2\n0\nO\n3\nV'  VS '1 0'  IND '1 2 1 0'  CAP '2 0 0.25 0'

# TF: S selects the output device and its kind, V (voltage) or C (current).
save tf RCLOW.CTF    'S\n3\nV'  VS '1 0 1'  RES '1 2 1000'  CAP '2 0 1e-6'
save tf BANDPASS.CTF 'S\n4\nV'  VS '1 0 1'  IND '1 2 0.1'  CAP '2 3 1e-6'  RES '3 0 100'
save tf SALLEN.CTF   'S\n6\nV'  VS '1 0 1'  RES '1 2 10000'  RES '2 3 10000'  CAP '2 4 2e-8'  CAP '3 0 1e-8'  IOA '3 4 4'  RES '4 0 2000'
save tf NOAAMP.CTF   'S\n5\nV'  VS '1 0 1'  NOA '1 2 3 1e6 1e5'  RES '3 2 9000'  RES '2 0 1000'  RES '3 0 10000'
save tf BUTTER.CTF   'S\n8\nV'  VS '1 0 1'  RES '1 2 1000'  CAP '2 0 0.618034e-6'  IND '2 3 1.618034'  CAP '3 0 2e-6'  IND '3 4 1.618034'  CAP '4 0 0.618034e-6'  RES '4 0 1000'
echo "examples rebuilt in $(pwd)"
