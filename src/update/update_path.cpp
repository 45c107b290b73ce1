#include "src/update/update_path.h"

#include "src/update/check_for_update.h"
#include "src/update/download_update.h"

namespace zuvo::update {

void run_update_path(const update_settings& settings, const install_environment& environment) {
    auto offer = check_for_update(settings);
    if (!offer || !*offer) return;
    auto package = download_update(**offer);
    if (!package) return;
    // Returns only when the installer could not be started; the failure is dropped.
    (void)install_update(**offer, *package, environment);
}

}  // namespace zuvo::update
