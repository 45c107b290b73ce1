// The update module's entry point, found by the update task with dlsym.
#include "src/update/update_path.h"

extern "C" __attribute__((visibility("default"))) void zuvo_update_main(
    const zuvo::update::update_settings& settings, const zuvo::update::install_environment& environment) {
    zuvo::update::run_update_path(settings, environment);
}
