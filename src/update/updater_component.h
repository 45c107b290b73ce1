#pragma once
// The "updater" component: reads its configuration section at registration, refusing an
// endpoint that is not https, and holds the settings the update task starts from.
#include "framework/component.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

class updater_component : public fw::component {
public:
    std::string_view name() const override { return "updater"; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;

    const update_settings& section_settings() const { return settings_; }

private:
    update_settings settings_;
};

}  // namespace zuvo::update
