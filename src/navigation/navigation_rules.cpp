#include "src/navigation/navigation_rules.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "framework/local_assets.h"
#include "src/navigation/navigation_policy.h"

namespace zuvo::navigation {

namespace {

// What the window itself serves; nothing else stays in it.
bool is_in_window_scheme(std::string_view scheme) {
    return scheme == "data" || scheme == "blob" || scheme == "about" || fw::is_local_asset_scheme(scheme);
}

bool is_local_asset_address(const url::url& target) {
    const auto host = target.host();
    return host && fw::is_local_asset_address(target.scheme(), *host, target.port());
}

}  // namespace

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

bool is_handed_over_scheme(std::string_view scheme) {
    return is_web_scheme(scheme) || scheme == "mailto" || scheme == "tel";
}

bool is_planner_host_of(const url::url& target, const url::url& planner) {
    const auto origin_host = planner.host();
    if (!origin_host || origin_host->empty()) return false;
    const auto host = target.host();
    if (!host) return false;
    if (*host == *origin_host) return true;
    return host->ends_with("." + *origin_host);
}

// The built-in pages are served under their own scheme on Linux, and on Windows at the one web
// address the engine answers itself (http, the local asset host, the default port). Anywhere else
// the local asset host is a loopback name that any local process, another user's included, can
// answer, so it gets no rule of its own and is judged like every other host.
navigation_outcome classify_navigation(const url::url& target, const url::url& planner) {
    const auto scheme = target.scheme();
    if (is_in_window_scheme(scheme)) return navigation_outcome::in_window;
    if (!is_web_scheme(scheme))
        return is_handed_over_scheme(scheme) ? navigation_outcome::external : navigation_outcome::nothing;
    if (is_local_asset_address(target)) return navigation_outcome::in_window;
    if (is_planner_host_of(target, planner) && target.path() != desktop_login_path) return navigation_outcome::in_window;
    if (is_identity_provider_host(target)) return navigation_outcome::sign_in;
    return navigation_outcome::external;
}

bool names_local_file(std::string_view url_text, const url::url& parsed) {
    const auto scheme = parsed.scheme();
    if (scheme == "file") return true;
    // "C:/Windows" and "c:\Users" parse as URLs whose scheme is the drive letter.
    if (scheme.size() == 1) return true;
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(std::string(url_text)), error);
}

}  // namespace zuvo::navigation
