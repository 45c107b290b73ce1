#pragma once
// Loads the update module from the program's folder and runs the update path in it, on the
// calling thread. A module that is missing or unreadable ends the attempt like any other failure.
#include "framework/process_services.h"
#include "src/update/update_path.h"

namespace zuvo::update {

// False when the module could not be loaded; the attempt then ends with nothing done.
bool run_update_module(fw::process_services& process, const update_settings& settings,
                       const install_environment& environment);

}  // namespace zuvo::update
