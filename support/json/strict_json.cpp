/*
 * Parses JSON and turns down objects that name a key twice, which the parser alone accepts. The
 * parser reports each key to watch_keys as it goes, and the outcome is judged after parsing;
 * exceptions become failures.
 */
#include "support/json/strict_json.h"

#include <exception>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zuvo::json {

result<nlohmann::json> parse_strict_json(std::string_view text) {
    using event = nlohmann::json::parse_event_t;
    // One set of seen keys per object that is still open, innermost last.
    std::vector<std::unordered_set<std::string>> open_objects;
    // Keeps the first repeat found. A syntax error further on is reported in its place.
    std::optional<std::string> repeated_key;

    auto watch_keys = [&](int, event kind, nlohmann::json& parsed) {
        switch (kind) {
            case event::object_start:
                // A set per object lets {"a":{"b":1},"b":2} pass, while {"a":1,"a":2} fails.
                open_objects.emplace_back();
                break;
            case event::key:
                if (!open_objects.empty() && !repeated_key &&
                    !open_objects.back().insert(parsed.get_ref<const std::string&>()).second) {
                    repeated_key = parsed.get<std::string>();
                }
                break;
            case event::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            default:
                break;
        }
        // Returning false would drop the value from the result, not stop the parser.
        return true;
    };

    try {
        // allow_exceptions = true, ignore_comments = false: comments and trailing text are errors.
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), watch_keys, true, false);
        if (repeated_key) return fail("duplicate field `" + *repeated_key + "` in a JSON object");
        return value;
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("invalid JSON");
    }
}

}  // namespace zuvo::json
