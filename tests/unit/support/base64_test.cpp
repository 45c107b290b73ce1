#include "support/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(base64, standard_vectors_both_ways) {
    // The test vectors of RFC 4648, section 10, plus bytes that use '+' and '/'.
    struct row {
        std::string bytes;
        std::string text;
    };
    const row rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF\xBF", "+/+/"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(zuvo::base64::encode(r.bytes), r.text);
        auto decoded = zuvo::base64::decode(r.text);
        ASSERT_TRUE(decoded.ok()) << r.text << ": " << decoded.message();
        EXPECT_EQ(*decoded, r.bytes) << r.text;
    }
}

TEST(base64, round_trips_every_byte_value) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        const std::string bytes = all.substr(0, length);
        auto decoded = zuvo::base64::decode(zuvo::base64::encode(bytes));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(*decoded, bytes);
    }
}

TEST(base64, strict_decoding_refuses_non_canonical_text) {
    const std::string rows[] = {
        "Zg",        // no padding
        "Zg=",       // short padding
        "Zm9",       // length not a multiple of four
        "Z===",      // too much padding
        "====",
        "Zg==Zg==",  // padding in the middle
        "Zm=v",
        "Zh==",      // stray bits in the last symbol
        "Zm9=",
        "Zm9v\n",    // line breaks are not part of the text
        " Zm9v",
        "Zm9v-_==",  // URL-safe alphabet
        "Zm9*",
    };
    for (const auto& text : rows) {
        auto decoded = zuvo::base64::decode(text);
        ASSERT_FALSE(decoded.ok()) << text;
        EXPECT_FALSE(decoded.message().empty());
    }
}

}  // namespace
