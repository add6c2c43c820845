/*
 * Hands the whole command line to runNetCommand and returns its result as exit status.
 */
#include "net/net_command.h"

int main(int argc, char** argv) { return zarb::runNetCommand(argc, argv); }
