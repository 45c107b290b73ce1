#include "src/lib/run.h"

int main(int argc, char** argv) { zuvo::lib::run(argc, argv); }
