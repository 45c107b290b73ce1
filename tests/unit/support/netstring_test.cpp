#include "support/text/netstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zuvo::text::append_netstring;
using zuvo::text::netstring_reader;

TEST(netstring, any_bytes_read_back_in_order) {
    const std::vector<std::string> items = {"", "hello", std::string("a\0b", 3), "12:34,", "\xff\xfe not UTF-8",
                                            std::string(1000, ',')};
    std::string text;
    for (const auto& item : items) append_netstring(text, item);
    EXPECT_EQ(text.substr(0, 12), "0:,5:hello,3");
    netstring_reader reader(text);
    for (const auto& item : items) {
        auto read = reader.next();
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, item);
    }
    EXPECT_TRUE(reader.at_end());
    EXPECT_FALSE(reader.next());
}

TEST(netstring, anything_but_a_whole_netstring_is_refused) {
    for (const std::string text : {"", "5:abc,", "3:abc", "3:abcd", "3;abc,", ":abc,", "03:abc,", "x:abc,",
                                   "99999999999999999999:a,", "-1:,", "3:ab"}) {
        netstring_reader reader(text);
        EXPECT_FALSE(reader.next()) << text;
    }
}

}  // namespace
