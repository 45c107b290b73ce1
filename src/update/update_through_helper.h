#pragma once
// The program's side of the update path.
#include "framework/process_services.h"
#include "src/update/install_update.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

// Runs the update path in the helper, then starts the installer it placed (which ends the
// program). Returns when there was nothing to install or a step failed.
void update_through_helper(fw::process_services& process, const update_settings& settings,
                           const install_environment& environment);

}  // namespace zuvo::update
