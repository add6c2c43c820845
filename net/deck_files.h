// The files an import reads from disk: the netlist, and each file one of
// its cards includes, by the name the card writes, found from the folder of
// the file holding the card (an absolute name as it stands). Nothing else is
// searched: no other folder, no environment variable. Only regular files of
// at most kMaxReadBytes are read.
#pragma once

#include <filesystem>
#include <optional>

#include "net/netlist_deck.h"

namespace zarb {

// The netlist itself (its text is read by the caller).
IncludedFile netlistFileOf(const std::filesystem::path& netlist);

// Opens included files. With confinedTo, a name that leads outside that
// folder (by "..", an absolute name or a symbolic link) is refused.
IncludeReader diskIncludes(std::optional<std::filesystem::path> confinedTo = std::nullopt);

}  // namespace zarb
