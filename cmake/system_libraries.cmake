# The system libraries and how the programs are linked, in one place.
#
# A dynamically linked program spends most of a short run in the dynamic
# loader (relocating libstdc++, and for the plotting programs libpng and Xlib
# with their dependencies, whether a plot is drawn or not). So the programs
# are linked fully static when the static archives of every library they use
# are installed (Debian's -dev packages hold them), and dynamically otherwise
# or when ZARB_STATIC is off. The sanitizers need a dynamic build. The linker
# warns that Xlib's dlopen and getaddrinfo need the shared libraries of the
# same glibc at run time: dlopen serves only Xlib's loadable input-method and
# locale modules, which the plot window does not use, and getaddrinfo resolves
# the host of a display reached over TCP (see the README).
#
# Code links the system libraries through the zarb:: names made below (for
# example zarb::png), never through the packages' own targets, so that every
# program and test gets the same copy. A new library is one line of the table
# and one zarb_system_library call.

include(CMakeDependentOption)
cmake_dependent_option(ZARB_STATIC "Link the programs statically" ON "NOT ZARB_SANITIZE" OFF)

# The static archives: name|archive file|names of the archives it needs (comma
# separated; "m" is the maths library of the C library).
set(ZARB_STATIC_ARCHIVES
  "z|libz.a|"
  "png|libpng16.a|z,m"
  "md|libmd.a|"
  "bsd|libbsd.a|md"
  "Xau|libXau.a|"
  "Xdmcp|libXdmcp.a|bsd"
  "xcb|libxcb.a|Xau,Xdmcp"
  "X11|libX11.a|xcb"
  "gmp|libgmp.a|"
  "gmpxx|libgmpxx.a|gmp"
  "mpfr|libmpfr.a|gmp"
  "cln|libcln.a|gmp"
  "ginac|libginac.a|cln"
  "tinfo|libtinfo.a|"
  "edit|libedit.a|tinfo,bsd"
)

set(zarb_static_missing "")
foreach(entry ${ZARB_STATIC_ARCHIVES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(LENGTH fields n)
  set(deps "")
  if(n GREATER 2)
    list(GET fields 2 deps)
    string(REPLACE "," ";" deps "${deps}")
  endif()
  find_library(ZARB_STATIC_${name} NAMES ${file})
  if(NOT ZARB_STATIC_${name})
    list(APPEND zarb_static_missing ${file})
    continue()
  endif()
  add_library(zarb_static_${name} STATIC IMPORTED)
  set_target_properties(zarb_static_${name} PROPERTIES IMPORTED_LOCATION ${ZARB_STATIC_${name}})
  set(links "")
  foreach(dep ${deps})
    if(dep STREQUAL "m")
      list(APPEND links m)
    else()
      list(APPEND links zarb_static_${dep})
    endif()
  endforeach()
  set_target_properties(zarb_static_${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${links}")
endforeach()

if(ZARB_STATIC AND zarb_static_missing)
  message(STATUS "Static archives missing (${zarb_static_missing}): the programs are linked dynamically")
  set(ZARB_STATIC OFF)
endif()

find_package(PNG REQUIRED)
find_package(X11 REQUIRED)

# zarb::<alias>: the static archive <static_name> in a static build, the
# package's own target otherwise.
function(zarb_system_library alias dynamic_target static_name)
  add_library(zarb_system_${alias} INTERFACE)
  if(ZARB_STATIC)
    target_link_libraries(zarb_system_${alias} INTERFACE zarb_static_${static_name})
  else()
    target_link_libraries(zarb_system_${alias} INTERFACE ${dynamic_target})
  endif()
  add_library(zarb::${alias} ALIAS zarb_system_${alias})
endfunction()

zarb_system_library(png PNG::PNG png)
zarb_system_library(x11 X11::X11 X11)

# libedit, for line editing at a terminal, has no CMake package: its shared
# library is found directly. Without it the programs read plain lines.
find_path(ZARB_LIBEDIT_INCLUDE histedit.h)
find_library(ZARB_LIBEDIT_SHARED NAMES libedit.so edit)
if(ZARB_LIBEDIT_INCLUDE AND ZARB_LIBEDIT_SHARED)
  add_library(zarb_dynamic_edit UNKNOWN IMPORTED)
  set_target_properties(zarb_dynamic_edit PROPERTIES IMPORTED_LOCATION ${ZARB_LIBEDIT_SHARED}
                                                     INTERFACE_INCLUDE_DIRECTORIES ${ZARB_LIBEDIT_INCLUDE})
  zarb_system_library(edit zarb_dynamic_edit edit)
endif()

# A library found by its header and its shared libraries, for those with no
# CMake package of their own; static_name is its entry in the table above.
function(zarb_found_library alias static_name header)
  find_path(ZARB_${alias}_INCLUDE_DIR ${header} REQUIRED)
  set(libraries "")
  foreach(library ${ARGN})
    find_library(ZARB_${alias}_${library}_LIBRARY ${library} REQUIRED)
    list(APPEND libraries ${ZARB_${alias}_${library}_LIBRARY})
  endforeach()
  add_library(zarb_${alias}_shared INTERFACE)
  target_link_libraries(zarb_${alias}_shared INTERFACE ${libraries})
  target_include_directories(zarb_${alias}_shared SYSTEM INTERFACE ${ZARB_${alias}_INCLUDE_DIR})
  zarb_system_library(${alias} zarb_${alias}_shared ${static_name})
endfunction()

# GMP, the big integers of the exact arithmetic (Debian libgmp-dev), and
# MPFR, for the magnitudes and angles of exact complex values rounded once
# (libmpfr-dev).
zarb_found_library(gmp gmpxx gmpxx.h gmpxx gmp)
zarb_found_library(mpfr mpfr mpfr.h mpfr gmp)

# GiNaC with CLN, the computer algebra of the results in the element symbols
# (Debian libginac-dev and libcln-dev).
zarb_found_library(ginac ginac ginac/ginac.h ginac cln)
target_link_libraries(zarb_ginac_shared INTERFACE zarb_gmp_shared)
# Under the sanitizers every executable that links GiNaC carries LeakSanitizer's
# suppression of CLN's one allocation at start-up (the file says which).
if(ZARB_SANITIZE OR ZARB_FUZZ)
  target_sources(zarb_system_ginac INTERFACE
                 $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.cpp>)
endif()

# An executable linked as the programs are: static when it can be.
function(zarb_link_as_program name)
  if(ZARB_STATIC)
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()

# A program of the suite, built next to the others.
function(zarb_program name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${ZARB_WARNINGS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  zarb_link_as_program(${name})
endfunction()
