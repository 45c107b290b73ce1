/*
 * Carries a deep link from event text to a page in the main window. The listener parses the whole
 * payload, then passes each link to the handler, which checks the scheme, brings the window
 * forward and picks an action by the link's host. Both actions build their address from the
 * planner origin, so the link supplies only a path or two query values.
 */
#include "src/navigation/deep_link_intake.h"

#include <optional>
#include <vector>

#include "src/config/identity.h"
#include "src/navigation/navigation_policy.h"
#include "src/navigation/planner_origin.h"
#include "support/json/strict_json.h"
#include "support/url/form_urlencoded.h"

namespace zuvo::navigation {

namespace {

void open_planner_path(fw::window& window, const url::url& link) {
    const auto pairs = url::parse_form_urlencoded(link.query().value_or(""));
    // The first "path" wins: with path=/a&path=/b the window goes to /a.
    auto path = std::find_if(pairs.begin(), pairs.end(), [](const auto& pair) { return pair.first == "path"; });
    if (path == pairs.end()) return;
    const std::string& value = path->second;
    if (value.empty() || value.front() != '/') return;
    // A value such as "//example.org/x" begins with a slash but would resolve to another host, so
    // it is dropped.
    if (value != "/" && value.starts_with("//")) return;
    const url::url origin = planner_origin();
    auto target = url::parse(value, &origin);
    // The host is checked again after resolving, because the text checks above do not show which
    // host the parser arrives at.
    if (!target || !is_planner_host(*target)) return;
    (void)window.view().navigate(target->href());
}

void show_completion(fw::window& window, const url::url& link) {
    std::optional<std::string> token, state;
    // Here the last of several equal names wins, unlike "path" above. An empty value still counts
    // as present; only a missing name stops the step.
    for (const auto& [name, value] : url::parse_form_urlencoded(link.query().value_or(""))) {
        if (name == "token") token = value;
        if (name == "state") state = value;
    }
    if (!token || !state) return;
    url::url completion = planner_origin();
    completion.set_pathname(completion_path);
    // Serializing again escapes the decoded values, so an "&" inside the token cannot start a new
    // parameter.
    completion.set_query(url::serialize_form_urlencoded({{"token", *token}, {"state", *state}}));
    (void)window.view().navigate(completion.href());
}

}  // namespace

void activate_main_window(fw::window& main_window) {
    (void)main_window.unminimize();
    (void)main_window.show();
    (void)main_window.set_focus();
}

void handle_deep_link(const fw::app_handle& app, const url::url& link) {
    if (link.scheme() != config::deep_link_scheme) return;
    fw::window* window = app.get_window(config::main_window_label);
    if (!window) return;
    // The window comes forward for every link of the scheme, even when the host matches neither
    // form below.
    activate_main_window(*window);
    const auto host = link.host();
    if (host == "open") open_planner_path(*window, link);
    if (host == "auth") show_completion(*window, link);
}

void on_new_url_event(const fw::app_handle& app, const fw::app_event& event) {
    auto payload = json::parse_strict_json(event.payload);
    if (!payload || !payload->is_array()) return;
    // Links are collected before any is handled, so a bad last element also keeps the first ones
    // from acting.
    std::vector<url::url> links;
    for (const auto& element : *payload) {
        if (!element.is_string()) return;
        auto link = url::parse(element.get<std::string>());
        if (!link) return;
        links.push_back(std::move(*link));
    }
    for (const auto& link : links) handle_deep_link(app, link);
}

}  // namespace zuvo::navigation
