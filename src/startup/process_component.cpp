#include "src/startup/process_component.h"

#include "framework/application.h"

namespace zuvo::lib {

result<void> process_component::initialize(fw::app_handle, const nlohmann::json* section) {
    return fw::require_map_section(section);
}

std::vector<fw::command_definition> process_component::commands() {
    return {
        {"exit",
         [](fw::app_handle app, fw::window&, const nlohmann::json& args) -> result<nlohmann::json> {
             if (!args.contains("code") || !args["code"].is_number_integer()) return fail("missing required key code");
             app.request_exit(args["code"].get<int>());
             return nlohmann::json();
         }},
        {"restart",
         [](fw::app_handle app, fw::window&, const nlohmann::json&) -> result<nlohmann::json> {
             app.request_restart();
             return nlohmann::json();
         }},
    };
}

}  // namespace zuvo::lib
