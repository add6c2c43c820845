// The suite's version, as --version prints it for each program.
#pragma once

#include <string>
#include <string_view>

namespace zarb {

// "zarbtr 1.0 (Zarb circuit analysis suite)".
std::string suiteVersionLine(std::string_view program);

}  // namespace zarb
