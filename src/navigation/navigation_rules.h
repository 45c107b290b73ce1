#pragma once
// The navigation rules as a pure function of the target and the planner origin, so the policy's
// hooks and their tests share one reading of every address.
#include <string_view>

#include "support/url/url.h"

namespace zuvo::navigation {

enum class navigation_outcome {
    in_window,  // the window loads it
    external,   // the system's default handler opens it; the window stays
    sign_in,    // the sign-in hand-off starts in the main window; nothing opens
    nothing,    // a scheme web content may not hand to the system: nothing opens, the window stays
};

// What `decide_navigation` does with `target` when the planner origin is `planner`.
navigation_outcome classify_navigation(const url::url& target, const url::url& planner);

// The planner's host or any subdomain of it; scheme, port and path are not compared.
bool is_planner_host_of(const url::url& target, const url::url& planner);

bool is_web_scheme(std::string_view scheme);

// The schemes the system's default handler may get from web content: web, mail and phone
// addresses. Every other one (network shares, search and settings schemes, "view-source", the
// program's own deep links...) starts handlers with histories of running code or leaking
// credentials, and a completion link must reach the program from outside, not from a page.
bool is_handed_over_scheme(std::string_view scheme);

// A local file or program rather than an address: a "file:" URL, a drive-letter path (which
// parses as a one-letter scheme) or text that names an existing file-system entry.
bool names_local_file(std::string_view url_text, const url::url& parsed);

}  // namespace zuvo::navigation
