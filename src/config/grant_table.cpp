/*
 * Builds the table of granted host commands once and answers each call from it. Each of the two
 * commands gets three entries, one for local pages and one per origin, so the table has six. A
 * call passes when a single entry fits its command, window label and page together.
 */
#include "src/config/grant_table.h"

#include <memory>

#include "build_settings.h"
#include "framework/core_commands.h"
#include "framework/fail_fast.h"
#include "framework/local_assets.h"
#include "src/config/fatal_texts.h"
#include "src/config/identity.h"

namespace zuvo::config {

namespace {

bool is_local_page(const url::url& page) {
    const auto host = page.host();
    return host && fw::is_local_asset_address(page.scheme(), *host, page.port());
}

}  // namespace

bool glob_matches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    // Tested before the empty-text check so that a trailing star can match nothing. The star first
    // stands for no characters, then takes one more at a time: "ma*n" against "main" fails with
    // "n" on "in", then matches with "n" on "n".
    if (pattern.front() == '*')
        return glob_matches(pattern.substr(1), text) || (!text.empty() && glob_matches(pattern, text.substr(1)));
    if (text.empty()) return false;
    if (pattern.front() != '?' && pattern.front() != text.front()) return false;
    return glob_matches(pattern.substr(1), text.substr(1));
}

result<std::string> https_pages_pattern(std::string_view origin_text) {
    auto origin = url::parse(origin_text);
    if (!origin) return origin.failure();
    if (!origin->host()) return fail("the origin " + std::string(origin_text) + " has no host");
    std::string pattern = "https://" + *origin->host();
    if (origin->port()) pattern += ":" + std::to_string(*origin->port());
    return pattern + "/*";
}

result<grant_table> build_grant_table(std::string_view planner_origin_text, std::string_view qa_origin_text) {
    grant_table table;
    for (const char* command : {fw::start_dragging_command, fw::toggle_maximize_command}) {
        table.push_back({command, std::string(main_window_label), std::nullopt});
        for (auto origin : {planner_origin_text, qa_origin_text}) {
            auto text = https_pages_pattern(origin);
            if (!text) return text.failure();
            auto pattern = url::url_pattern::compile(*text);
            if (!pattern) return fail("the URL pattern " + *text + " does not compile: " + pattern.message());
            table.push_back({command, std::string(main_window_label), std::move(*pattern)});
        }
    }
    return table;
}

bool allows(const grant_table& table, const fw::command_call& call) {
    auto page = url::parse(call.page_url);
    for (const auto& g : table) {
        if (g.command != call.name || !glob_matches(g.window_pattern, call.window_label)) continue;
        // A page address that does not parse fits no entry, so the call is refused.
        if (!page) continue;
        // A local page counts only for entries without a pattern, even if a remote pattern would
        // match its address.
        if (!g.page ? is_local_page(*page) : (!is_local_page(*page) && g.page->matches(*page))) return true;
    }
    return false;
}

std::function<bool(const fw::command_call&)> grant_check() {
    auto table = build_grant_table(build::desktop_origin, build::qa_origin);
    if (!table) fw::fail_fast(fatal::with_reason(fatal::app_not_built, table.message()));
    // Copies of the returned function share this one table.
    auto shared = std::make_shared<const grant_table>(std::move(*table));
    return [shared](const fw::command_call& call) { return allows(*shared, call); };
}

}  // namespace zuvo::config
