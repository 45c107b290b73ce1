#include "src/startup/offline_page.h"

#include "framework/local_assets.h"
#include "src/navigation/navigation_rules.h"
#include "support/url/form_urlencoded.h"

namespace zuvo::lib {

bool is_network_failure(fw::load_failure kind) {
    switch (kind) {
    case fw::load_failure::unreachable:
    case fw::load_failure::timed_out:
    case fw::load_failure::tls:
        return true;
    case fw::load_failure::cancelled:
    case fw::load_failure::policy:
    case fw::load_failure::plugin:
    case fw::load_failure::download:
    case fw::load_failure::other:
        return false;
    }
    return false;
}

std::string start_page_reopening(std::string_view page_on_planner) {
    return fw::local_asset_url("index.html") + "?" + std::string(reopen_parameter) + "=" +
           url::form_urlencode(page_on_planner);
}

std::optional<std::string> page_for_failed_load(const url::url& failed, fw::load_failure kind,
                                                const url::url& planner) {
    if (!is_network_failure(kind)) return std::nullopt;
    // The start-up page reopens paths of the planner origin only: another host, a subdomain, or
    // the planner host over another scheme or port could not be reached through it.
    if (failed.origin() != planner.origin() || failed.has_opaque_path()) return std::nullopt;
    if (navigation::classify_navigation(failed, planner) != navigation::navigation_outcome::in_window)
        return std::nullopt;
    // User info is left behind; what the user opened is the path with its query and fragment.
    std::string page = failed.path();
    if (auto query = failed.query()) page += "?" + *query;
    if (auto fragment = failed.fragment()) page += "#" + *fragment;
    return start_page_reopening(page);
}

}  // namespace zuvo::lib
