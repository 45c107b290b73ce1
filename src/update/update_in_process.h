#pragma once
// The program's side of the update path where it runs in the program's own process (Windows).
#include "src/update/install_update.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

// Checks, downloads, verifies and places the installer, then starts it (which ends the program).
// Returns when there was nothing to install or a step failed.
void update_in_process(const update_settings& settings, const install_environment& environment);

}  // namespace zuvo::update
