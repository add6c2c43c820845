#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs
# each for a bounded time. Usage: tools/fuzz.sh [SECONDS [TARGET...]]
# (default 180 seconds for every target). Seeds come from examples/, the
# test fixtures and fuzz/seeds/; what a run adds is kept in build-fuzz/corpus/
# for the next run. A crash, a failed check or a hang stops with status 1 and
# leaves the input that caused it in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(circuit_load plot_load measured_points free_input netlist_import netlist_export
                                      dialogue_dc dialogue_ac dialogue_tf dialogue_tr)
build=$PWD/build-fuzz  # absolute: the dialogue targets work in a folder of their own
[ -f "$build/CMakeCache.txt" ] ||
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARB_FUZZ=ON -DZARB_STATIC=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}" >/dev/null

# One folder of seeds per target, from the files the tests already keep.
seed() {  # seed TARGET FILE...
  mkdir -p "$build/seeds/$1"
  local t=$1
  shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$build/seeds/$t/"; done
  return 0
}
rm -rf "$build/seeds"
seed circuit_load examples/*.C[DAT][CFR] fuzz/seeds/circuit_load/*
seed plot_load examples/*.PT[FR]
seed measured_points examples/MEAS.TXT
seed free_input fuzz/seeds/free_input/*
seed netlist_import tests/data/netlists/*.cir tests/data/netlists/lib/*
seed netlist_export fuzz/seeds/netlist_export/*
for f in examples/*.C[DAT][CFR]; do  # a title line, then the circuit file
  { basename "$f"; cat "$f"; } >"$build/seeds/netlist_export/$(basename "$f")"
done
for p in dc ac tf tr; do seed dialogue_$p tests/transcripts/$p/*.in fuzz/seeds/dialogue_$p/*; done

# The netlist target's scratch folders of earlier runs (libFuzzer ends a run
# without the exit handlers that remove them).
rm -rf "$build"/fuzz/netlist-scratch-*
mkdir -p "$build/findings"
for t in "${targets[@]}"; do rm -f "$build/findings/$t"-*; done  # what an earlier run found
status=0
printf '%-18s %12s %8s %s\n' target executions seconds result
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/findings/$t.log"
  start=$(date +%s)
  # A dialogue ends where its input does, by ending its thread: what that
  # cut-off frame held is no leak of the program's (the transcript tests run
  # under LeakSanitizer and valgrind for those).
  leaks=1
  case $t in dialogue_*) leaks=0 ;; esac
  if ASAN_OPTIONS=detect_leaks=$leaks "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
      -detect_leaks=$leaks \
      -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$build/seeds/$t" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-18s %12s %8s %s\n' "$t" "${runs:-?}" "$(($(date +%s) - start))" "$result"
done
exit $status
