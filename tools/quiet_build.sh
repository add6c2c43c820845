#!/usr/bin/env bash
# cmake --build with the lines of the work it does, without those of the
# targets that were already up to date; the status is the build's.
#   tools/quiet_build.sh BUILD_DIR [cmake --build options]
set -o pipefail
cmake --build "$@" 2>&1 | sed -u -E '/^\[ *[0-9]+%\] Built target /d; /^Consolidate compiler generated dependencies/d'
