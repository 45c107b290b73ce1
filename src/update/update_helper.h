#pragma once
// The update helper program: the helper side of the update path.
#include "framework/process_services.h"

namespace zuvo::update {

// Reads the request on standard input, answers on standard output.
int run_update_helper(fw::process_services& process);

}  // namespace zuvo::update
