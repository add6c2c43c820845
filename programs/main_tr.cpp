/*
 * Passes the transient profile to runProgram, whose result becomes the exit status.
 */
#include "core/console/shell.h"
#include "programs/profiles.h"

int main(int argc, char** argv) { return zarb::runProgram(zarb::trProfile(), argc, argv); }
