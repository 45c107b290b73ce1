#include "src/startup/run.h"

// A graphical program (no console); the arguments are read from the command line by the framework.
int wmain() { zuvo::lib::run(zuvo::fw::this_process()); }
