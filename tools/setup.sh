#!/usr/bin/env bash
# Checks the tools the build needs and installs missing Debian packages when it can.
# Usage: tools/setup.sh          what the programs need (make run)
#        tools/setup.sh test     that and what the tests need as well (make test,
#                                make fuzz, make memcheck)
#        tools/setup.sh package  what make deb needs besides the programs' packages
#        tools/setup.sh bench    that of the programs and what the benchmarks need (make bench)
set -u
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
# The plots: PNG and X11 for the presenters, the console font they convert.
[ -f /usr/include/png.h ] || need+=(libpng-dev)
# The exact arithmetic of the reactive programs: GMP.
[ -f /usr/include/gmpxx.h ] || need+=(libgmp-dev)
# The magnitudes and phases of the AC program's exact values: MPFR.
[ -f /usr/include/mpfr.h ] || need+=(libmpfr-dev)
# The results in the element symbols: GiNaC, with CLN (libginac-dev brings libcln-dev).
[ -f /usr/include/ginac/ginac.h ] || need+=(libginac-dev)
[ -f /usr/include/cln/cln.h ] || need+=(libcln-dev)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
[ -f /usr/share/consolefonts/Lat15-VGA8.psf.gz ] || need+=(console-setup-linux)
# The static link: Xlib's archives need libbsd's (and libmd's, which it brings).
ls /usr/lib/*/libbsd.a >/dev/null 2>&1 || need+=(libbsd-dev)
# Line editing of the answers typed at a terminal.
[ -f /usr/include/histedit.h ] || need+=(libedit-dev)
if [ "${1:-}" = test ]; then
  # GoogleTest; libsixel (found through pkg-config) and Xvfb for the plot tests;
  # python3 for the tool that rebuilds the example plot files, xxd for the
  # byte differences a failed transcript shows.
  [ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || [ -d /usr/src/googletest ] || need+=(libgtest-dev)
  [ -f /usr/include/sixel/sixel.h ] || need+=(libsixel-dev)
  command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
  command -v Xvfb >/dev/null 2>&1 || need+=(xvfb)
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  command -v xxd >/dev/null 2>&1 || need+=(xxd)
  # rsvg-convert renders the SVG copies of the plots, to compare them with the PNG copies.
  command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
  # groff reads the manual pages, for the test that compares them with --help.
  command -v groff >/dev/null 2>&1 || need+=(groff-base)
  # clang and its libFuzzer runtime for make fuzz; valgrind for make memcheck.
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || need+=(libclang-rt-14-dev)
  command -v valgrind >/dev/null 2>&1 || need+=(valgrind)
  # ngspice only for the cross-check, which a local run skips without it; CI asks for it.
  [ "${ZARB_CROSS_CHECK:-}" = 1 ] && ! command -v ngspice >/dev/null 2>&1 && need+=(ngspice)
fi
if [ "${1:-}" = package ]; then
  # CPack finds what the programs link with dpkg-shlibdeps, and the ELF files with file.
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
  command -v file >/dev/null 2>&1 || need+=(file)
fi
if [ "${1:-}" = bench ]; then
  # Google Benchmark; ngspice, the peer of the end-to-end timing; hyperfine for
  # its --hyperfine cross-check; python3 runs the timing scripts, and Debian's
  # with scipy the in-process comparison.
  ls /usr/lib/*/cmake/benchmark/benchmarkConfig.cmake >/dev/null 2>&1 || need+=(libbenchmark-dev)
  command -v ngspice >/dev/null 2>&1 || need+=(ngspice)
  command -v hyperfine >/dev/null 2>&1 || need+=(hyperfine)
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  /usr/bin/python3 -c 'import scipy.signal' >/dev/null 2>&1 || need+=(python3-scipy)
fi
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${need[*]}"
  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}") >/dev/null || {
    echo "Could not install: ${need[*]}"; exit 1; }
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  echo "Installing: ${need[*]}"
  (sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}") >/dev/null || {
    echo "Could not install: ${need[*]}"; exit 1; }
else
  echo "Missing Debian packages: ${need[*]}"
  echo "Install them with: sudo apt-get install ${need[*]}"
  exit 1
fi
