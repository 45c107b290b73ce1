#pragma once
// The two per-user folders named after the identifier. Neither is created here.
#include <filesystem>

#include "framework/os_services.h"
#include "support/result.h"

namespace zuvo::config {

// Roaming configuration folder + identifier: holds the window state file.
result<std::filesystem::path> configuration_folder(const fw::os_services& os);
// Local data folder + identifier: holds the web engine's profile.
result<std::filesystem::path> local_data_folder(const fw::os_services& os);

}  // namespace zuvo::config
