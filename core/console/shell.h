// The program shell: start-up, banner and the one-letter main menu.
#pragma once

#include "core/console/profile.h"

namespace zarb {

class Console;

// Runs the program described by the profile; returns the process's exit status.
int runProgram(const Profile& profile, int argc, char** argv);

// The dialogue alone, from the banner to X, on a console of the caller's
// (the dialogue fuzz targets run it on memory streams).
int runOnConsole(const Profile& profile, Console& console);

// Clears the screen and draws the main menu.
void drawMainMenu(Session& session);

}  // namespace zarb
