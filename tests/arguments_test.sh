#!/usr/bin/env bash
# The command line of every program: --version names the program, and a
# refused argument exits 2 with one line on stderr saying what it takes.
set -u
build=$1
fail=0
check() {  # expected-status expected-text program args...
  local status=$1 text=$2 program=$3
  shift 3
  local out
  out=$("$build/$program" "$@" 2>&1 </dev/null)
  local got=$?
  if [ "$got" -ne "$status" ] || [[ "$out" != *"$text"* ]]; then
    echo "$program $*: status $got, output: $out (expected $status and '$text')"
    fail=1
  fi
}
for p in zarbdc zarbac zarbtf zarbtr zarbnet; do
  check 0 "$p 1.0" "$p" --version
done
for p in zarbdc zarbac zarbtf zarbtr; do
  check 2 "$p: unknown argument '--bogus' (try --help)" "$p" --bogus
done
for p in zarbtf zarbtr; do
  check 2 "bad value for --plot KIND: where plots show: auto (the default), braille, sixel or window" "$p" --plot=bogus
  check 2 "bad value for --png DIR: " "$p" --png
done
exit $fail
