// The program shell: start-up, banner and the one-letter main menu.
#pragma once

#include "core/console/profile.h"

namespace zarb {

// Runs the program described by the profile; returns the process's exit status.
int runProgram(const Profile& profile, int argc, char** argv);

// Clears the screen and draws the main menu.
void drawMainMenu(Session& session);

}  // namespace zarb
