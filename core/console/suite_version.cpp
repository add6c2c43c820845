/*
 * Joins a program's name to the version text for --version.
 */
#include "core/console/suite_version.h"

namespace zarb {

std::string suiteVersionLine(std::string_view program) {
  return std::string(program) + " " ZARB_VERSION " (Zarb circuit analysis suite)";
}

}  // namespace zarb
