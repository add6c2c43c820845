#!/usr/bin/env bash
# cmake --build with a short line for each piece of work it does ("[ 12%]
# Compiling core/circuit/device_list.cpp"), and none for the targets that were
# already up to date; compiler messages as they come. The status is the build's.
#   tools/quiet_build.sh BUILD_DIR [cmake --build options]
set -o pipefail
cmake --build "$@" 2>&1 | sed -u -E \
  -e '/^\[ *[0-9]+%\] Built target /d' \
  -e '/^Consolidate compiler generated dependencies/d' \
  -e 's#^(\[ *[0-9]+%\] )Building CXX object (([^/ ]+/)*)CMakeFiles/[^/ ]+\.dir/(.*)\.o$#\1Compiling \2\4#'
