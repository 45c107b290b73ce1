#pragma once
// The planner origin: built-in text, parsed as a URL at each use.
#include <string_view>

#include "support/url/url.h"

namespace zuvo::navigation {

// The origin text exactly as built in: https, "://", the host, no path, no trailing slash.
std::string_view planner_origin_text();

// The origin parsed as a URL. A parse failure is fatal ("ZUVO_DESKTOP_ORIGIN is a valid URL").
url::url planner_origin();

}  // namespace zuvo::navigation
