#pragma once
// Which host commands pages may call: start dragging and toggle maximised, in the main window,
// from local pages and from the https pages of the planner and QA origins. Nothing else.
#include <functional>
#include <string>
#include <vector>

#include "framework/app_config.h"
#include "support/result.h"
#include "support/url/url_pattern.h"

namespace zuvo::config {

struct grant {
    std::string command;
    std::string window_pattern;            // glob over window labels
    std::optional<url::url_pattern> page;  // nothing: local pages; otherwise remote pages matching it
};

using grant_table = std::vector<grant>;

// The URL pattern text for the https pages of an origin: "https://" + host[:port] + "/*".
result<std::string> https_pages_pattern(std::string_view origin_text);

// For each granted command: local, then the planner origin, then the QA origin. A pattern that
// does not compile is an error.
result<grant_table> build_grant_table(std::string_view planner_origin_text, std::string_view qa_origin_text);

bool allows(const grant_table& table, const fw::command_call& call);

// The built-in table as the check the command channel runs; a bad pattern is fatal.
std::function<bool(const fw::command_call&)> grant_check();

// "*" any run of characters, "?" any one; everything else literal.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace zuvo::config
