// The main circuit options of the two plotting programs' main menus.
#pragma once

#include "core/console/profile.h"

namespace zarb {

inline constexpr PageItem kPlotProgramCircuitOptions[] = {
    plainLine("L  =  LOAD  circuit from disk to editor"),
    plainLine("S  =  SAVE  circuit in the editor on the disk"),
    plainLine("D  =  DIRECTORY of circuit files"),
    plainLine("E  =  EDIT  the editor (Use to build circuit)"),
    plainLine("R  =  RUN   the analysis routine"),
    plainLine("X  =  EXIT  the program "),
};

}  // namespace zarb
