#pragma once
// The "updater" component: reads its configuration section at registration, refusing an
// endpoint that is not https, and holds the settings the update task starts from. It ships with
// the program, so its version is the program's Version.
#include "framework/component.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

// The updater component's own User-Agent: a product token of its name and version, nothing of
// the program.
std::string updater_user_agent(std::string_view component_name, std::string_view component_version);

class updater_component : public fw::component {
public:
    static constexpr std::string_view component_name = "updater";
    std::string_view name() const override { return component_name; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;

    const update_settings& section_settings() const { return settings_; }

private:
    update_settings settings_;
};

}  // namespace zuvo::update
