/*
 * Appends the identifier to the base folder the system services report, without touching the disk;
 * when the base is unknown, its failure goes back to the caller unchanged.
 */
#include "src/config/data_folders.h"

#include "src/config/identity.h"

namespace zuvo::config {

result<std::filesystem::path> configuration_folder(const fw::os_services& os) {
    auto home = os.roaming_data_home();
    if (!home) return home.failure();
    return *home / identifier;
}

result<std::filesystem::path> local_data_folder(const fw::os_services& os) {
    auto home = os.local_data_home();
    if (!home) return home.failure();
    return *home / identifier;
}

}  // namespace zuvo::config
