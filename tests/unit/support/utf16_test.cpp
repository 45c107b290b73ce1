#include "support/text/utf16.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvo::text;

const std::string fffd = "\xEF\xBF\xBD";

TEST(utf16, to_utf8_replaces_unpaired_surrogates) {
    struct row {
        std::u16string units;
        std::string utf8;
    };
    const row rows[] = {
        {u"", ""},
        {u"C:\\Users\\a|b", "C:\\Users\\a|b"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), fffd},                             // high alone
        {std::u16string{u'a', char16_t(0xDC00), u'b'}, "a" + fffd + "b"},        // low alone
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, fffd + fffd},      // reversed pair
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, fffd + "\xF0\x9F\x98\x80"},
        {std::u16string{u'x', char16_t(0)}, std::string("x\0", 2)},
    };
    for (const auto& r : rows) EXPECT_EQ(utf16_to_utf8(r.units), r.utf8);
}

TEST(utf16, from_utf8_round_trips_and_repairs) {
    for (const std::string text : {"", "plain", "\xC3\xA9\xE2\x82\xAC", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"})
        EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
    EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x98\x80"), (std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_EQ(utf8_to_utf16("a\xFF"), (std::u16string{u'a', char16_t(0xFFFD)}));
}

}  // namespace
