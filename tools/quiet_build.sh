#!/usr/bin/env bash
# cmake --build with a short line for each piece of work it does ("[ 12%]
# Compiling core/circuit/device_list.cpp"), and none for the targets that were
# already up to date; compiler messages as they come. The status is the build's.
#   tools/quiet_build.sh BUILD_DIR [cmake --build options]
#
# Left out as well: glibc's notes that a static program calling dlopen or
# getaddrinfo (static Xlib does) needs glibc's own modules at run time. The
# README says what that means for a display over the network.
set -o pipefail
cmake --build "$@" 2>&1 | awk '
  function show(line) { print line; fflush() }
  held != "" {
    if ($0 ~ /warning: Using .(dlopen|getaddrinfo). in statically linked applications requires at runtime/) {
      held = ""
      next
    }
    show(held)
    held = ""
  }
  /^\[ *[0-9]+%\] Built target / || /^Consolidate compiler generated dependencies/ { next }
  /^\/usr\/bin\/ld: .*: in function .*:$/ { held = $0; next }
  /^\[ *[0-9]+%\] Building CXX object / {
    line = $0
    sub(/Building CXX object /, "Compiling ", line)
    sub(/CMakeFiles\/[^\/ ]+\.dir\//, "", line)
    sub(/\.o$/, "", line)
    show(line)
    next
  }
  { show($0) }
  END { if (held != "") show(held) }'
