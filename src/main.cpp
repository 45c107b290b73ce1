/*
 * Passes this process's context to run, which does everything else.
 */
#include "src/startup/run.h"

int main() { zuvo::lib::run(zuvo::fw::this_process()); }
