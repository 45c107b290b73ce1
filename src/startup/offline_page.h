#pragma once
// What the main window shows when the main frame's load of a page fails: a planner page that the
// network kept from loading gives way to the start-up page's offline notice, which reopens that
// page once the planner answers again, so a user never meets the engine's error page for it.
// Every other failure keeps the engine's own behaviour.
#include <optional>
#include <string>
#include <string_view>

#include "framework/window.h"
#include "support/url/url.h"

namespace zuvo::lib {

// The start-up page's query parameter that names the planner page to reopen: the path, query and
// fragment of a page on the planner origin, form-encoded.
inline constexpr std::string_view reopen_parameter = "reopen";

// A failure the network caused, which may be gone on a later try.
bool is_network_failure(fw::load_failure kind);

// The start-up page, waiting to reopen `page_on_planner` (a path beginning with "/", then its
// query and fragment as they were).
std::string start_page_reopening(std::string_view page_on_planner);

// The page to show in place of the engine's error page when the main frame's load of `failed`
// failed for `kind`, with the planner origin `planner`: the start-up page reopening `failed`, for
// a network failure of a page of the planner origin that the window keeps; nothing otherwise (the
// built-in pages themselves included, so a failure there never leads back to them).
std::optional<std::string> page_for_failed_load(const url::url& failed, fw::load_failure kind,
                                                const url::url& planner);

}  // namespace zuvo::lib
