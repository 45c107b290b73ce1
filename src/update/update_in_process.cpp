#include "src/update/update_in_process.h"

#include "src/update/prepare_update.h"

namespace zuvo::update {

void update_in_process(const update_settings& settings, const install_environment& environment) {
    auto placed = prepare_update(settings, environment);
    if (!placed) return;
    // Returns only when the installer could not be started; the failure is dropped.
    (void)start_installer(*placed, environment);
}

}  // namespace zuvo::update
