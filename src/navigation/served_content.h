#pragma once
// Whose requests beyond its own page the window serves (script dialogs, printing, HTTP sign-in
// challenges, downloads): the planner's own pages only. Not its subdomains, not the sign-in
// providers', not the built-in pages.
#include "support/url/url.h"

namespace zuvo::navigation {

// True when `target` is of the planner origin `planner` itself (scheme, host and port).
bool serves_content_of(const url::url& target, const url::url& planner);

}  // namespace zuvo::navigation
