#pragma once
// Operating-system services on Windows: the Windows shell's default-handler open, the known folders,
// the temporary folder, the scheme registration in the current user's registry and the
// installer start.
#include "framework/os_services.h"

namespace zuvo::fw::win32 {

class win32_os : public os_services {
public:
    result<void> open_with_default_handler(const std::string& target) override;
    result<std::filesystem::path> roaming_data_home() const override;
    result<std::filesystem::path> local_data_home() const override;
    std::filesystem::path temp_folder() const override;
    result<std::filesystem::path> current_executable() const override;
    result<void> register_url_scheme(const std::string& identifier, const std::string& scheme,
                                     const std::filesystem::path& program) override;
    result<void> launch_installer(const std::string& file, const std::string& parameters) override;
};

}  // namespace zuvo::fw::win32
