#include "src/update/install_update.h"

namespace zuvo::update {

result<void> start_installer(const placed_installer& installer, const install_environment& environment) {
    if (environment.pre_exit) environment.pre_exit();
    auto launched = environment.launch_installer ? environment.launch_installer(installer.file, installer.parameters)
                                                 : fail("no installer launcher is available");
    if (!launched) {
        // The program goes on on its current version: it takes back what the clean-up let go,
        // and the installer it could not start goes.
        if (environment.undo_pre_exit) environment.undo_pre_exit();
        std::error_code ignored;
        std::filesystem::remove_all(installer.folder, ignored);
        return launched;
    }
    // Once the installer has started the folder stays: the installer runs from it.
    if (environment.exit_process) environment.exit_process(0);
    return {};
}

}  // namespace zuvo::update
