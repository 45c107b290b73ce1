#pragma once
// The "opener" component: opens URLs outside the program with the system's default handler, and
// puts the link-click script into every page.
#include "framework/component.h"

namespace zuvo::navigation {

inline constexpr std::string_view opener_component_name = "opener";
inline constexpr std::string_view open_url_command = "open_url";

// Host script that hands new-browsing-context link clicks to the open_url command.
std::string link_click_script();

class opener_component : public fw::component {
public:
    std::string_view name() const override { return opener_component_name; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;
    std::vector<fw::command_definition> commands() override;
    std::vector<std::string> page_scripts() const override { return {link_click_script()}; }
};

}  // namespace zuvo::navigation
