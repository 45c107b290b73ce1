// The bridge script's exact text, including the JSON string escaping of its values.
#include <gtest/gtest.h>

#include "src/page_scripts/page_scripts.h"

namespace zuvo::window {
namespace {

TEST(bridge_script, writes_the_three_values_as_json_string_literals) {
    EXPECT_EQ(bridge_script("https://app.zuvojourneys.com", "/dashboard", "2.9.0"),
              "window.__ZUVO_DESKTOP__ = { origin: \"https://app.zuvojourneys.com\", start: \"/dashboard\", "
              "version: \"2.9.0\" };");

    struct row {
        std::string value, literal;
    };
    const std::vector<row> rows = {
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {std::string("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string(1, '\0'), "\"\\u0000\""},
        {"/slash and caf\xc3\xa9 \xe2\x80\xa6", "\"/slash and caf\xc3\xa9 \xe2\x80\xa6\""},
        {"3.0.0-beta.1+exp.sha.5114f85", "\"3.0.0-beta.1+exp.sha.5114f85\""},
        {"</script>", "\"</script>\""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(bridge_script("o", "/s", r.value),
                  "window.__ZUVO_DESKTOP__ = { origin: \"o\", start: \"/s\", version: " + r.literal + " };")
            << r.value;
}

TEST(shortcut_script, names_every_shortcut_path) {
    for (const char* path : {"\"/plan\"", "\"/dashboard\"", "\"/trips\"", "\"/settings\""})
        EXPECT_NE(shortcut_script.find(path), std::string_view::npos) << path;
    EXPECT_NE(shortcut_script.find("location.assign"), std::string_view::npos);
}

}  // namespace
}  // namespace zuvo::window
