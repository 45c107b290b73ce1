#include "src/navigation/navigation_policy.h"

#include "framework/local_assets.h"
#include "src/config/identity.h"
#include "src/navigation/planner_origin.h"
#include "src/navigation/sign_in.h"

namespace zuvo::navigation {

namespace {

bool is_in_window_scheme(std::string_view scheme) {
    return scheme == "data" || scheme == "blob" || scheme == "about" || scheme == "asset" ||
           scheme == fw::local_asset_scheme;
}

bool is_desktop_login(const url::url& target) { return target.path() == desktop_login_path; }

fw::window* main_window(const fw::app_handle& app) { return app.get_window(config::main_window_label); }

}  // namespace

bool is_planner_host(const url::url& target) {
    const auto origin_host = planner_origin().host();
    if (!origin_host || origin_host->empty()) return false;
    const auto host = target.host();
    if (!host) return false;
    if (*host == *origin_host) return true;
    return host->ends_with("." + *origin_host);
}

bool is_identity_provider_host(const url::url& target) {
    const auto host = target.host();
    return host && (*host == apple_sign_in_host || *host == google_sign_in_host);
}

navigation_answer decide_navigation(const fw::app_handle& app, const url::url& target) {
    const auto scheme = target.scheme();
    if (is_in_window_scheme(scheme)) return navigation_answer::allow;
    if (scheme != "http" && scheme != "https") {
        open_externally(app, target.href());
        return navigation_answer::refuse;
    }
    if (target.host() == std::string(fw::local_asset_host)) return navigation_answer::allow;
    if (is_planner_host(target) && !is_desktop_login(target)) return navigation_answer::allow;
    if (is_identity_provider_host(target)) {
        if (auto* window = main_window(app)) (void)start_sign_in_hand_off(*window);
        return navigation_answer::refuse;
    }
    open_externally(app, target.href());
    return navigation_answer::refuse;
}

void decide_new_window(const fw::app_handle& app, const url::url& target, const fw::window_features&) {
    fw::window* window = main_window(app);
    if (!window) {
        open_externally(app, target.href());
    } else if (is_identity_provider_host(target)) {
        (void)start_sign_in_hand_off(*window);
    } else if (is_planner_host(target) && !is_desktop_login(target)) {
        (void)window->view().navigate(target.href());
    } else {
        open_externally(app, target.href());
    }
}

void open_externally(const fw::app_handle& app, const std::string& url_text) {
    auto parsed = url::parse(url_text);
    if (!parsed || parsed->scheme() == "file") return;
    (void)app.os().open_with_default_handler(url_text);
}

}  // namespace zuvo::navigation
