#pragma once
// The "deep-link" component: registers the configured schemes for the current user, recognises
// a link among the process's arguments, keeps the current deep links, and announces a link with
// the application event "deep-link://new-url".
#include <string>
#include <vector>

#include "framework/component.h"

namespace zuvo::navigation {

inline constexpr std::string_view new_url_event = "deep-link://new-url";

class deep_link_component : public fw::component {
public:
    std::string_view name() const override { return "deep-link"; }
    result<void> initialize(fw::app_handle app, const nlohmann::json* section) override;

    // Runs register_scheme for each configured scheme in order; stops at the first failure.
    result<void> register_all_schemes(const fw::app_handle& app) const;
    result<void> register_scheme(const fw::app_handle& app, const std::string& scheme) const;

    // When `arguments` is exactly the program path and one link of a configured scheme: records
    // the link as the current deep links and emits the event with a one-element array.
    void recognize(const fw::app_handle& app, const std::vector<std::string>& arguments);

    // The current deep links; empty when there are none.
    const std::vector<std::string>& current_links() const { return current_; }
    const std::vector<std::string>& schemes() const { return schemes_; }

private:
    std::vector<std::string> schemes_;
    std::vector<std::string> current_;
};

// Reads the configuration section: { "desktop": { "schemes": [ "…" ] } }.
result<std::vector<std::string>> read_deep_link_schemes(const nlohmann::json* section);

}  // namespace zuvo::navigation
