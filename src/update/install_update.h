#pragma once
// Handing a verified package to its installer and ending the program for it, in two steps: the
// installer is placed in a fresh work folder (where the package was downloaded and verified), then
// started by the program, which ends for it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "src/update/check_for_update.h"
#include "support/result.h"

namespace zuvo::update {

// What installing needs from the running system, passed in so the logic runs the same under test.
struct install_environment {
    std::filesystem::path temp_dir;         // the user's temporary folder
    std::optional<std::string> systemroot;  // SYSTEMROOT when set
    // Starts the installer file with a Windows-style parameter line; returns once it has started.
    std::function<result<void>(const std::string& file, const std::string& parameters)> launch_installer;
    std::function<void()> pre_exit;         // the application's clean-up before exit
    std::function<void()> undo_pre_exit;    // takes back that clean-up when the start failed
    std::function<void(int)> exit_process;  // ends the process at once, no exit event
};

// A placed installer: the program file to start with its parameter line, and the work folder
// that holds the installer.
struct placed_installer {
    std::filesystem::path folder;
    std::string file;
    std::string parameters;
};

// Writes or extracts the package into a fresh work folder inside `environment.temp_dir` and builds
// the installer's command. On failure nothing of the folder remains.
result<placed_installer> place_installer(const update_offer& offer, std::string_view package,
                                         const install_environment& environment);

// Runs the clean-up before exit and starts the installer; then ends the process with exit code 0.
// Returns only when the start failed (the work folder is removed and the clean-up undone), or when
// `exit_process` itself returns.
result<void> start_installer(const placed_installer& installer, const install_environment& environment);

// Both steps in this process.
result<void> install_update(const update_offer& offer, std::string_view package, const install_environment& environment);

}  // namespace zuvo::update
