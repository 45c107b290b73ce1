/*
 * Builds the planner URL afresh from the built-in text on each call; text that does not parse ends
 * the program, so callers need no error path.
 */
#include "src/navigation/planner_origin.h"

#include "build_settings.h"
#include "framework/fail_fast.h"
#include "src/config/fatal_texts.h"

namespace zuvo::navigation {

std::string_view planner_origin_text() { return build::desktop_origin; }

url::url planner_origin() {
    auto parsed = url::parse(planner_origin_text());
    if (!parsed) fw::fail_fast(config::fatal::with_reason(config::fatal::origin_expected_to_be_a_url, parsed.message()));
    return std::move(*parsed);
}

}  // namespace zuvo::navigation
