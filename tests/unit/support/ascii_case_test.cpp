// ASCII case mapping changes A-Z and a-z only, whatever the bytes around them.
#include <gtest/gtest.h>

#include "support/text/ascii_case.h"

namespace zuvo::text {
namespace {

TEST(ascii_case, maps_and_compares_only_ascii_letters) {
    struct row {
        std::string a, b;
        bool equal;
    };
    const std::vector<row> rows = {
        {"Accept", "accept", true},
        {"MSIEXEC.EXE", "msiexec.exe", true},
        {"%2E", "%2e", true},
        {"", "", true},
        {"accept", "accepts", false},
        {"@[`{", "`{@[", false},  // the bytes next to the letter ranges are not letters
        {"\xc3\x84", "\xc3\xa4", false},  // Ä and ä: not ASCII, compared as they are
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), "a", false},
    };
    for (const auto& r : rows) EXPECT_EQ(equals_ignoring_ascii_case(r.a, r.b), r.equal) << r.a << " / " << r.b;

    EXPECT_EQ(ascii_lowercase("HeLLo-\xc3\x84Z@[`{"), "hello-\xc3\x84z@[`{");
    EXPECT_EQ(ascii_uppercase("con.txt-\xc3\xa4z@[`{"), "CON.TXT-\xc3\xa4Z@[`{");
}

}  // namespace
}  // namespace zuvo::text
