/*
 * Gives components that ignore window and exit events empty hooks to inherit, and holds the
 * helpers that build command names and check settings sections.
 */
#include "framework/component.h"

#include "framework/application.h"

namespace zuvo::fw {

void component::on_window_created(app_handle, window&) {}
void component::on_window_event(app_handle, window&, const window_event&) {}
void component::on_exit(app_handle) {}

std::string command_full_name(std::string_view component_name, std::string_view command_name) {
    std::string full = "plugin:";
    full += component_name;
    full += '|';
    full += command_name;
    return full;
}

result<void> require_map_section(const nlohmann::json* section) {
    // A missing section and an explicit JSON null both pass; an array, string or number fails.
    if (section && !section->is_null() && !section->is_object()) return fail("invalid type: expected a map");
    return {};
}

}  // namespace zuvo::fw
