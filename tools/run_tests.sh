#!/usr/bin/env bash
# ctest with one short line per passed test ("12/329 Name (0.01 s)"), cut to
# the terminal's width when the output is a terminal; a failed test, its output
# and the summary as ctest prints them. The status is ctest's.
#   tools/run_tests.sh BUILD_DIR [ctest options]
set -o pipefail
build=$1
shift
width=0
[ -t 1 ] && width=$(tput cols 2>/dev/null || echo 80)
cd "$build" && ctest "$@" | awk -v width="$width" '
  / +Start +[0-9]+: / { next }
  /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: .* +Passed +[0-9.]+ sec$/ {
    line = sprintf("%7s %s (%s s)", $1, $4, $(NF - 1))
    if (width > 0 && length(line) >= width) line = substr(line, 1, width - 4) "..."
    print line
    next
  }
  { print }'
