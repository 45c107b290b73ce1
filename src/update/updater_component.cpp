/*
 * Reads the updater's configuration once, at registration, and keeps the result for the update
 * task, which copies it and adds the program's own values.
 */
#include "src/update/updater_component.h"

namespace zuvo::update {

std::string updater_user_agent(std::string_view component_name, std::string_view component_version) {
    return std::string(component_name) + "/" + std::string(component_version);
}

result<void> updater_component::initialize(fw::app_handle app, const nlohmann::json* section) {
    auto settings = read_updater_section(section);
    if (!settings) return settings.failure();
    settings->user_agent = updater_user_agent(name(), app.config().version_text);
    // Stored only after the section was read in full, so a refused section leaves the earlier
    // settings untouched.
    settings_ = std::move(*settings);
    return {};
}

}  // namespace zuvo::update
