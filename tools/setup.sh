#!/usr/bin/env bash
# Checks the tools the build needs and installs missing Debian packages when it can.
set -u
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/lib/x86_64-linux-gnu/libgtest.a ] || [ -f /usr/lib/libgtest.a ] || [ -d /usr/src/googletest ] || need+=(libgtest-dev)
# The plots: PNG and X11 for the presenters, the console font they convert,
# libsixel and Xvfb for their tests.
[ -f /usr/include/png.h ] || need+=(libpng-dev)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
[ -f /usr/include/sixel/sixel.h ] || need+=(libsixel-dev)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
[ -f /usr/share/consolefonts/Lat15-VGA8.psf.gz ] || need+=(console-setup-linux)
command -v Xvfb >/dev/null 2>&1 || need+=(xvfb)
# ngspice only for the cross-check, which a local run skips without it; CI asks for it.
[ "${ZARB_CROSS_CHECK:-}" = 1 ] && ! command -v ngspice >/dev/null 2>&1 && need+=(ngspice)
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
