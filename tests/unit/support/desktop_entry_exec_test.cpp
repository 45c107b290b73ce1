#include "support/text/desktop_entry_exec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zuvo::text::desktop_exec_argument;

TEST(desktop_entry_exec, quotes_what_the_rules_reserve_and_doubles_percent) {
    struct row {
        std::string argument;
        std::string exec_text;
    };
    const row rows[] = {
        {"/usr/bin/zuvo-desktop", "/usr/bin/zuvo-desktop"},
        {"/opt/My Apps/zuvo-desktop", "\"/opt/My Apps/zuvo-desktop\""},
        {"/home/u/$HOME/zuvo", "\"/home/u/\\$HOME/zuvo\""},
        {"/home/u/100%/zuvo", "/home/u/100%%/zuvo"},                  // not reserved, but a field code
        {"/home/u/50% off/zuvo", "\"/home/u/50%% off/zuvo\""},
        {"/home/u/say \"hi\"/zuvo", "\"/home/u/say \\\"hi\\\"/zuvo\""},
        {"/home/u/back\\slash/zuvo", "\"/home/u/back\\\\slash/zuvo\""},
        {"/home/u/`date`/zuvo", "\"/home/u/\\`date\\`/zuvo\""},
        {"/home/u/it's/zuvo", "\"/home/u/it's/zuvo\""},               // quoted, no escape needed
        {"/home/u/a\tb/zuvo", "\"/home/u/a\tb/zuvo\""},
        {"/home/jürgen/Programme/zuvo", "/home/jürgen/Programme/zuvo"},  // non-ASCII is plain text
        {"/home/jürgen/Meine Programme/zuvo", "\"/home/jürgen/Meine Programme/zuvo\""},
        {"/home/u/~/zuvo", "\"/home/u/~/zuvo\""},
        {"/home/u/a=b,c/zuvo", "/home/u/a=b,c/zuvo"},
        {"", "\"\""},
    };
    for (const auto& r : rows) {
        auto quoted = desktop_exec_argument(r.argument);
        ASSERT_TRUE(quoted) << r.argument;
        EXPECT_EQ(*quoted, r.exec_text) << r.argument;
    }
}

TEST(desktop_entry_exec, refuses_what_an_entry_cannot_hold) {
    for (const std::string& argument : {std::string("/home/u/\xFF/zuvo"), std::string("/home/u/a\0b", 11)}) {
        EXPECT_FALSE(desktop_exec_argument(argument)) << argument;
    }
}

}  // namespace
