#!/usr/bin/env bash
# Runs every transcript test once with its program under valgrind's memcheck:
# an invalid read or write, a use of an uninitialised value or a definite leak
# fails the transcript (valgrind's report is in the transcript's work folder).
# tools/valgrind.supp holds the one suppression: CLN's allocation at start-up.
# Usage: tools/memcheck.sh [BUILD_DIR]   (the programs must be built there;
# make memcheck builds them unoptimised in build-memcheck/, since gcc's -O2
# may test an empty std::optional's payload ahead of its flag, which memcheck
# reports although the result does not depend on it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
root="$build/memcheck"
rm -rf "$root" && mkdir -p "$root/bin"
for p in dc ac tf tr; do
  cat >"$root/bin/zarb$p" <<WRAP
#!/usr/bin/env bash
exec valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \\
  --suppressions="$PWD/tools/valgrind.supp" --log-file="\$PWD/.valgrind" "$build/zarb$p" "\$@"
WRAP
  chmod +x "$root/bin/zarb$p"
done
one() {  # one transcript: prints its name when valgrind reported an error
  local input=$1 root=$2 program name
  program=$(basename "$(dirname "$input")")
  name=$program.$(basename "$input" .in)
  # The output itself is the transcript test's to judge (the elapsed time of
  # a run under valgrind is not 0); here only valgrind's report counts.
  tests/transcripts/run_transcript.sh "$root/bin/zarb$program" "$input" "$root/work" >"$root/$name.log" 2>&1 || true
  if [ -s "$root/work/$name/.valgrind" ]; then echo "FAILED $name"; fi
}
export -f one
mkdir -p "$root/work"
start=$(date +%s)
failed=$(ls "$PWD"/tests/transcripts/*/*.in | xargs -P "$(nproc)" -I{} bash -c 'one "$@"' _ {} "$root")
count=$(ls tests/transcripts/*/*.in | wc -l)
echo "memcheck: $count transcripts in $(($(date +%s) - start)) s"
if [ -n "$failed" ]; then
  echo "$failed"
  echo "(reports: $root/work/*/.valgrind, logs: $root/*.log)"
  exit 1
fi
echo "memcheck: no errors"
