/*
 * Overwrites the settings that describe the running program and its build, and leaves the other
 * fields as they were. It has to run after the updater section is read, or that section's values
 * could replace these.
 */
#include "src/update/program_settings.h"

#include "build_settings.h"

namespace zuvo::update {

void add_program_settings(update_settings& settings, std::vector<std::string> current_arguments,
                          std::string product_name, std::string current_version) {
    settings.current_arguments = std::move(current_arguments);
    settings.product_name = std::move(product_name);
    settings.current_version = std::move(current_version);
    settings.target = build::update_target;
    settings.arch = build::update_arch;
    settings.installer_kind = build::installer_kind;
    settings.loopback_trusted_pem = build::test_trust_cert;
}

}  // namespace zuvo::update
