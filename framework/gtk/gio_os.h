#pragma once
// Operating-system services on Linux: GIO's default-handler launch, the XDG folders and scheme
// association, and a direct start of installer files.
#include "framework/os_services.h"

namespace zuvo::fw::gtk {

class gio_os : public os_services {
public:
    result<void> open_with_default_handler(const std::string& target) override;
    bool has_default_handler(const std::string& scheme) const override;
    result<std::filesystem::path> roaming_data_home() const override;
    result<std::filesystem::path> local_data_home() const override;
    std::filesystem::path temp_folder() const override;
    result<std::filesystem::path> current_executable() const override;
    result<void> register_url_scheme(const std::string& identifier, const std::string& scheme,
                                     const std::filesystem::path& program) override;
    void describe_program(const std::string& display_name, const std::vector<program_icon>& icons) override;
    result<void> launch_installer(const std::string& file, const std::string& parameters) override;

private:
    std::string display_name_;
    std::vector<program_icon> icons_;
};

}  // namespace zuvo::fw::gtk
