// What --help prints: the command line, one line per option and a short note.
// The manual pages take their options from the same list, so the two agree.
#pragma once

#include <string>
#include <vector>

#include "core/console/profile.h"

namespace zarb {

// --help and --version, then the profile's own options, in the order --help
// lists them.
std::vector<ProgramOption> usageOptions(const Profile& profile);

// An option as it heads its --help line: "--png DIR".
std::string optionHead(const ProgramOption& option);

// The whole --help text, ending with a newline.
std::string usageText(const Profile& profile);

}  // namespace zarb
