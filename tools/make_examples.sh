#!/usr/bin/env bash
# Rebuilds the example circuits in examples/ by typing them into the programs.
# Usage: tools/make_examples.sh [build-folder]
set -eu
build=$(cd "${1:-build}" && pwd)
cd "$(dirname "$0")/../examples"

# save PROGRAM NAME DEVICES...: enters the devices (one answer per line, the
# device code first), leaves the editor and saves the circuit under NAME.
save() {
  local program=$1 name=$2; shift 2
  rm -f "$name"
  { printf '\nE\n'; printf '%s\n' "$@"; printf 'END\nX\nS\n%s\nX\n' "${name%.*}"; } | "$build/zarb$program" >/dev/null
  [ -f "$name" ] || { echo "could not make $name"; exit 1; }
}

# DC: a divider, a bridge, two op-amp amplifiers and each controlled source.
save dc DIVIDER.CDC  VS '1 0 10'  RES '1 2 1000'  RES '2 0 2000'
save dc BRIDGE.CDC   VS '1 0 10'  RES '1 2 100'  RES '2 0 200'  RES '1 3 150'  RES '3 0 250'  RES '2 3 50'
save dc NONINV.CDC   VS '1 0 1'   IOA '1 2 3'  RES '3 2 9000'  RES '2 0 1000'  RES '3 0 10000'
save dc INVERT.CDC   VS '1 0 1'   RES '1 2 1000'  IOA '0 2 3'  RES '2 3 4700'
save dc VVS.CDC      VS '1 0 2'   RES '1 0 100'  VVS '2 0 5 2'  RES '2 0 50'
save dc VCS.CDC      VS '1 0 3'   RES '1 0 10'   VCS '2 0 0.1 2'  RES '2 0 100'
save dc CVS.CDC      CS '0 1 0.01'  RES '1 0 1000'  CVS '2 0 500 2'  RES '2 0 1000'
save dc CCS.CDC      VS '1 0 5'   RES '1 0 500'  CCS '0 2 100 2'  RES '2 0 10'

# AC: RC and RLC circuits, a phase-shifted source, a transformer, coupled coils.
save_ac() {
  local name=$1 freq=$2; shift 2
  rm -f "$name"
  { printf '\nE\n'; printf '%s\n' "$@"; printf 'END\nS\n%s\nX\nS\n%s\nX\n' "$freq" "${name%.*}"; } | "$build/zarbac" >/dev/null
  [ -f "$name" ] || { echo "could not make $name"; exit 1; }
}
save_ac RC.CAC      1      VS '1 0 1 0'   RES '1 2 1'  CAP '2 0 1'
save_ac RLC.CAC     316.22775  VS '1 0 10 0'  RES '1 2 10'  IND '2 3 0.1'  CAP '3 0 1e-4'
save_ac PHASE.CAC   377    VS '1 0 5 30'  CS '0 2 0.1 -45'  RES '1 2 100'  RES '2 0 50'  CAP '2 0 2e-5'
save_ac XFMR.CAC    1      VS '1 0 10 0'  RES '1 2 1'  XFM '2 0 1' '3 0 5'  RES '3 0 100'
save_ac COUPLED.CAC 100    VS '1 0 1 0'   RES '1 2 1'  ML '2 0 0.01' '3 0 0.04' '0.01'  RES '3 0 10'
# TF: the output device and kind are selected in the editor (S) before the save.
save_tf() {
  local name=$1 output=$2 kind=$3; shift 3
  rm -f "$name"
  { printf '\nE\n'; printf '%s\n' "$@"; printf 'END\nS\n%s\n%s\nX\nS\n%s\nX\n' "$output" "$kind" "${name%.*}"; } |
    "$build/zarbtf" >/dev/null
  [ -f "$name" ] || { echo "could not make $name"; exit 1; }
}
save_tf RCLOW.CTF    3 V  VS '1 0 1'  RES '1 2 1000'  CAP '2 0 1e-6'
save_tf BANDPASS.CTF 4 V  VS '1 0 1'  IND '1 2 0.1'  CAP '2 3 1e-6'  RES '3 0 100'
save_tf SALLEN.CTF   6 V  VS '1 0 1'  RES '1 2 10000'  RES '2 3 10000'  CAP '2 4 2e-8'  CAP '3 0 1e-8'  IOA '3 4 4'  RES '4 0 2000'
save_tf NOAAMP.CTF   5 V  VS '1 0 1'  NOA '1 2 3 1e6 1e5'  RES '3 2 9000'  RES '2 0 1000'  RES '3 0 10000'
# TR: save_tr NAME OUTPUT-DEVICE INPUT-ANSWERS DEVICES...: the input function
# (its menu number and parameters, one per line) and the output voltage.
save_tr() {
  local name=$1 output=$2 input=$3; shift 3
  rm -f "$name"
  { printf '\nE\n'; printf '%s\n' "$@"; printf 'END\nI\n%b\nO\n%s\nV\nX\nS\n%s\nX\n' "$input" "$output" "${name%.*}"; } |
    "$build/zarbtr" >/dev/null
  [ -f "$name" ] || { echo "could not make $name"; exit 1; }
}
save_tr RCSTEP.CTR  3 '2\n5'          VS '1 0'  RES '1 2 1000'  CAP '2 0 2.2e-4 2'
save_tr RLCSTEP.CTR 4 '2\n1'          VS '1 0'  RES '1 2 2'  IND '2 3 1 0'  CAP '3 0 0.2 0'
save_tr RCRAMP.CTR  2 '3\n2'          VS '1 0'  RES '1 2 1000'  CAP '2 0 2.2e-4 0'
save_tr LCCOS.CTR   3 '4\n1\n2\n0'    VS '1 0'  IND '1 2 1 0'  CAP '2 0 0.25 0'
echo "examples rebuilt in $(pwd)"
