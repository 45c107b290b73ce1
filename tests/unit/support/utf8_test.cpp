#include "support/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zuvo::text;

const std::string fffd = "\xEF\xBF\xBD";

TEST(utf8, validity_and_repair) {
    struct row {
        std::string bytes;
        bool valid;
        std::string repaired;
    };
    const row rows[] = {
        {"", true, ""},
        {"plain ascii", true, "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},           // U+10FFFF
        {"\xEF\xBF\xBD", true, fffd},
        {"a\xFF" "b", false, "a" + fffd + "b"},
        {"\x80", false, fffd},
        {"\xC0\xAF", false, fffd + fffd},                          // overlong: each byte alone
        {"\xC1\xBF", false, fffd + fffd},
        {"\xE0\x80\xAF", false, fffd + fffd + fffd},               // overlong three-byte lead
        {"\xED\xA0\x80", false, fffd + fffd + fffd},               // surrogate
        {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},    // above U+10FFFF
        {"\xF5\x80", false, fffd + fffd},
        {"\xE2\x82", false, fffd},                                 // truncated: one maximal subpart
        {"\xE2\x82" "A", false, fffd + "A"},
        {"\xF0\x9F\x98", false, fffd},
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", false, fffd + "\xF0\x9F\x98\x80"},
        {"\xE2\x28\xA1", false, fffd + "(" + fffd},
        {std::string("a\0b", 3), true, std::string("a\0b", 3)},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(is_valid_utf8(r.bytes), r.valid) << testing::PrintToString(r.bytes);
        EXPECT_EQ(to_valid_utf8(r.bytes), r.repaired) << testing::PrintToString(r.bytes);
    }
}

TEST(utf8, json_string_literal) {
    struct row {
        std::string value;
        std::string literal;
    };
    const row rows[] = {
        {"", R"("")"},
        {"main", R"("main")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\dir\)", R"("C:\\dir\\")"},
        {"a/b", R"("a/b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x1f\x0b", 4), R"("\u0000\u0001\u001f\u000b")"},
        {"\x7f", "\"\x7f\""},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {"<\x1b>", R"("<\u001b>")"},
    };
    for (const auto& r : rows) EXPECT_EQ(json_string_literal(r.value), r.literal) << r.value;
}

}  // namespace
