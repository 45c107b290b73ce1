// Reading and writing application/x-www-form-urlencoded text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/url/form_urlencoded.h"

namespace {

using zuvo::url::form_pairs;

TEST(form_urlencoded, parse_reads_pairs_in_order) {
    const struct {
        const char* input;
        form_pairs expected;
    } cases[] = {
        {"", {}},
        {"token=a%2Bb", {{"token", "a+b"}}},  // "+" sent encoded stays a "+"
        {"a+b=c+d", {{"a b", "c d"}}},        // a raw "+" is a space
        {"flag", {{"flag", ""}}},             // no "=": empty value
        {"=x", {{"", "x"}}},
        {"a=b=c", {{"a", "b=c"}}},                            // split at the first "=" only
        {"a=%FF", {{"a", "\xEF\xBF\xBD"}}},                   // a byte that is not UTF-8
        {"a=%C3%A9%E2%82", {{"a", "\xC3\xA9\xEF\xBF\xBD"}}},  // a truncated sequence
        {"a=%zz%4", {{"a", "%zz%4"}}},                        // malformed escapes are kept
        {"a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},              // empty pieces are skipped
        {"b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
        {"state=%2F%3D%26", {{"state", "/=&"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zuvo::url::parse_form_urlencoded(c.input), c.expected) << c.input;
    }
}

TEST(form_urlencoded, encode_keeps_only_the_unreserved_bytes) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"AZaz09*-._", "AZaz09*-._"},
        {"a b", "a+b"},
        {"a+b", "a%2Bb"},
        {"x/y", "x%2Fy"},
        {"~!'()", "%7E%21%27%28%29"},
        {"=&%#?", "%3D%26%25%23%3F"},
        {"\xC3\xA9", "%C3%A9"},
        {"\x01\x7F", "%01%7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zuvo::url::form_urlencode(c.input), c.expected) << c.input;
    }
}

TEST(form_urlencoded, serialize_joins_encoded_pairs) {
    EXPECT_EQ(zuvo::url::serialize_form_urlencoded({}), "");
    EXPECT_EQ(zuvo::url::serialize_form_urlencoded({{"token", "a b+c"}, {"state", "x/y"}}),
              "token=a+b%2Bc&state=x%2Fy");
    EXPECT_EQ(zuvo::url::serialize_form_urlencoded({{"", ""}, {"k", ""}}), "=&k=");

    // What the writer produces reads back as the same pairs.
    const form_pairs pairs = {{"t o+k", "\xC3\xA9=&%"}, {"", "*"}, {"a", ""}};
    EXPECT_EQ(zuvo::url::parse_form_urlencoded(zuvo::url::serialize_form_urlencoded(pairs)), pairs);
}

}  // namespace
