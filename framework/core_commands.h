#pragma once
// The framework's own host commands and page scripts.
#include <map>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "framework/component.h"

namespace zuvo::fw {

inline constexpr const char* start_dragging_command = "plugin:window|start_dragging";
inline constexpr const char* toggle_maximize_command = "plugin:window|internal_toggle_maximize";

void register_core_commands(std::map<std::string, command_handler, std::less<>>& commands);
std::vector<std::string> core_page_scripts(const app_config& config);

// Host script of a page that moves and maximises the window from elements marked with `attribute`.
std::string drag_region_script(const std::string& attribute);

}  // namespace zuvo::fw
