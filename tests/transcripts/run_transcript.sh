#!/usr/bin/env bash
# Feeds <name>.in to a program in plain mode and compares what it prints with
# <name>.out. Optional companions of a transcript:
#   <name>.files/   copied into the program's working folder before the run
#   <name>.expect/  every file here must be in the working folder afterwards, byte for byte
#   <name>.status   the expected exit status (default 0)
#   <name>.args     the program's arguments, one a line
#   <name>.sed      a sed script applied to both outputs before they are compared,
#                   for what the clock decides (an elapsed time)
# With UPDATE_TRANSCRIPTS=1 the .out (and .status) files are rewritten instead.
set -u
program=$1
input=$2
workroot=$3
base=${input%.in}
name=$(basename "$(dirname "$input")").$(basename "$base")
work="$workroot/$name"
rm -rf "$work" && mkdir -p "$work"
[ -d "$base.files" ] && cp -R "$base.files/." "$work/"

args=()
[ -f "$base.args" ] && mapfile -t args <"$base.args"
(cd "$work" && "$program" "${args[@]}" <"$input" >"$work/.stdout" 2>"$work/.stderr")
status=$?

if [ "${UPDATE_TRANSCRIPTS:-}" = 1 ]; then
  cp "$work/.stdout" "$base.out"
  if [ "$status" -ne 0 ]; then echo "$status" >"$base.status"; else rm -f "$base.status"; fi
  echo "updated $base.out (status $status)"
  exit 0
fi

fail=0
expected_status=0
[ -f "$base.status" ] && expected_status=$(cat "$base.status")
if [ "$status" -ne "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; fail=1
fi
expected_out=$base.out
actual_out=$work/.stdout
if [ -f "$base.sed" ]; then
  sed -f "$base.sed" "$base.out" >"$work/.expected.masked"
  sed -f "$base.sed" "$work/.stdout" >"$work/.stdout.masked"
  expected_out=$work/.expected.masked
  actual_out=$work/.stdout.masked
fi
if ! cmp -s "$expected_out" "$actual_out"; then
  echo "output differs from $base.out:"; diff -u "$expected_out" "$actual_out" | cat -A | head -80; fail=1
fi
if [ -s "$work/.stderr" ]; then
  echo "unexpected output on stderr:"; head -20 "$work/.stderr"; fail=1
fi
if [ -d "$base.expect" ]; then
  for f in "$base.expect"/*; do
    rel=$(basename "$f")
    if ! cmp -s "$f" "$work/$rel"; then
      echo "file $rel differs from $f"; fail=1
      if [ -f "$work/$rel" ]; then diff <(xxd "$f") <(xxd "$work/$rel") | head -20; else echo "  (missing)"; fi
    fi
  done
fi
exit $fail
