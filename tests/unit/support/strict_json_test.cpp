#include "support/json/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zuvo::json::parse_strict_json;

TEST(strict_json, accepts_well_formed_documents) {
    struct row {
        std::string text;
        nlohmann::json expected;
    };
    const row rows[] = {
        {R"({"a":1,"b":[1,2,{"a":2}]})", {{"a", 1}, {"b", {1, 2, {{"a", 2}}}}}},
        {" \n\t[] \r\n", nlohmann::json::array()},
        {R"("caf\u00e9 \ud83d\ude00")", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        // The same key in sibling objects is not a repetition.
        {R"([{"k":1},{"k":2}])", {{{"k", 1}}, {{"k", 2}}}},
        {R"({"o":{"k":1},"k":2})", {{"o", {{"k", 1}}}, {"k", 2}}},
    };
    for (const auto& r : rows) {
        auto parsed = parse_strict_json(r.text);
        ASSERT_TRUE(parsed.ok()) << r.text << ": " << parsed.message();
        EXPECT_EQ(*parsed, r.expected) << r.text;
    }
}

TEST(strict_json, keeps_integer_and_floating_numbers_apart) {
    auto parsed = parse_strict_json(R"([1, -1, 1.0, 18446744073709551615, 2e3])");
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    const auto& a = *parsed;
    EXPECT_TRUE(a[0].is_number_integer());
    EXPECT_TRUE(a[1].is_number_integer());
    EXPECT_TRUE(a[2].is_number_float());
    EXPECT_TRUE(a[3].is_number_unsigned());
    EXPECT_TRUE(a[4].is_number_float());
}

TEST(strict_json, refuses_repeated_keys_trailing_text_and_bad_bytes) {
    const std::string rows[] = {
        R"({"a":1,"a":2})",
        R"({"a":1,"b":{"c":1,"c":1}})",
        R"([{"x":{}, "x":[]}])",
        R"({"a":1} x)",
        R"({"a":1}{"b":2})",
        "[1] // comment",
        "",
        "   ",
        "{\"a\":\"\xFF\"}",
        "\"\xED\xA0\x80\"",
        "\"\xC0\xAF\"",
        "{\"a\":1,}",
        "[1,]",
        "'a'",
        "NaN",
    };
    for (const auto& text : rows) {
        auto parsed = parse_strict_json(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_FALSE(parsed.message().empty()) << text;
    }
}

TEST(strict_json, names_the_repeated_key) {
    auto parsed = parse_strict_json(R"({"version":"1.0.0","version":"2.0.0"})");
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.message().find("`version`"), std::string::npos) << parsed.message();
}

}  // namespace
