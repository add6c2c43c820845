// The suite's version, as --version prints it for each program. ZARB_VERSION
// is the project's version, defined by the build for every file.
#pragma once

#include <string>
#include <string_view>

namespace zarb {

// "zarbtr 1.0 (Zarb circuit analysis suite)".
inline std::string suiteVersionLine(std::string_view program) {
  std::string line(program);
  line.append(" " ZARB_VERSION " (Zarb circuit analysis suite)");
  return line;
}

}  // namespace zarb
