/*
 * Checks the JSON text form of window records in both directions. Strings go through
 * parse_window_state and serialize_window_state directly, and one test goes through a real file
 * with read_state_file. Most inputs come from record_members and main_file, so a row usually
 * differs from a valid file in a single value and a refusal can be traced to that value. The
 * writer's exact bytes are checked too, and its output is read back to show that both sides agree.
 */
#include "src/state/state_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state_records.h"
#include "state_run.h"

namespace {

using zuvo::state::parse_window_state;
using zuvo::state::read_state_file;
using zuvo::state::record_cache;
using zuvo::state::serialize_window_state;
using zuvo::state::window_record;

using zuvo::state::testing::main_file;
using zuvo::state::testing::record_members;
using zuvo::state::testing::standard_record;

TEST(window_state_reader, accepts_every_layout_with_the_same_meaning) {
    struct row {
        std::string text;
        record_cache expected;
    };
    // The smallest 32-bit value is spelled -2147483647 - 1 because 2147483648 does not fit in a
    // 32-bit int and the minus sign is not part of the literal. The matching text below gives
    // prev_y as -0, which has to read as plain 0.
    window_record extremes{4294967295u, 0, -2147483647 - 1, 2147483647, 0, 0, true, false, false, true};
    const std::vector<row> rows = {
        {"{}", {}},
        {" \r\n\t{ }\n", {}},
        {main_file(record_members()), {{"main", standard_record}}},
        // Keys in another order, whitespace everywhere, unknown keys of any type ignored.
        {"{ \"main\" : {\n \"fullscreen\" : false , \"decorated\":true,\"visible\":true,\"maximized\":false,"
         "\"prev_y\":-6,\"prev_x\":-5,\"y\":20,\"x\":10,\"height\":600,\"width\":800,"
         "\"extra\":{\"width\":\"no\"},\"note\":[1.5,null]\n}\n}\n",
         {{"main", standard_record}}},
        {R"({"main":{"width":4294967295,"height":0,"x":-2147483648,"y":2147483647,"prev_x":0,"prev_y":-0,)"
         R"("maximized":true,"visible":false,"decorated":false,"fullscreen":true}})",
         {{"main", extremes}}},
        {R"({"main":{)" + record_members() + R"(},"caf\u00e9 \"one\"":{)" + record_members() + "}}",
         {{"main", standard_record}, {"caf\xC3\xA9 \"one\"", standard_record}}},
    };
    for (const auto& r : rows) {
        auto parsed = parse_window_state(r.text);
        // The assertion has to come before the dereference below, since a refused text has no
        // value to compare. It also ends the whole test, so later rows do not run after a refusal.
        ASSERT_TRUE(parsed.ok()) << r.text << ": " << parsed.message();
        EXPECT_EQ(*parsed, r.expected) << r.text;
    }
}

TEST(window_state_reader, refuses_the_whole_file_for_any_bad_content) {
    // Nine valid members with only fullscreen left out, so the missing key is the sole reason for
    // refusal.
    const std::string without_fullscreen =
        R"("width":800,"height":600,"x":10,"y":20,"prev_x":-5,"prev_y":-6,"maximized":false,"visible":true,"decorated":true)";
    // Numbers are judged by how they are written as well as by value: 800.0 and 8e2 both equal 800
    // but are not integers in JSON. The range rows sit one step outside: 4294967296 is one above
    // the largest width, and 2147483648 and -2147483649 lie just beyond the limits of x.
    // 18446744073709551616 is 2^64, too big even for a 64-bit integer.
    const std::vector<std::string> rows = {
        main_file(without_fullscreen),
        main_file(record_members() + R"(,"width":800)"),
        R"({"main":{)" + record_members() + R"(},"main":{)" + record_members() + "}}",
        main_file(record_members("-1")),
        main_file(record_members("800.5")),
        main_file(record_members("800.0")),
        main_file(record_members("8e2")),
        main_file(record_members("4294967296")),
        main_file(record_members("18446744073709551616")),
        main_file(record_members("800", "2147483648")),
        main_file(record_members("800", "-2147483649")),
        main_file(record_members("\"800\"")),
        main_file(record_members("null")),
        main_file(record_members("true")),
        main_file(record_members("800", "10", "\"false\"")),
        main_file(record_members("800", "10", "0")),
        // One good record does not save a file with a bad one.
        R"({"main":{)" + record_members() + R"(},"other":{"width":1}})",
        main_file(record_members()) + "x",
        main_file(record_members()) + "{}",
        main_file(record_members()) + " // saved",
        R"({"main":[]})",
        R"({"main":null})",
        R"({"main":")" + record_members() + "\"}",
        "[" + main_file(record_members()) + "]",
        "\"main\"",
        "42",
        "null",
        "",
        "{\"ma\xFFin\":{" + record_members() + "}}",
        main_file(record_members()).substr(0, 40),
    };
    for (const auto& text : rows) EXPECT_FALSE(parse_window_state(text).ok()) << text;
}

// Stands in for a write that stopped halfway: no prefix of a written file may pass as a smaller
// valid one.
TEST(window_state_reader, refuses_the_written_file_cut_at_any_byte) {
    const window_record negative{1320, 860, -1920, -7, 2147483647, -2147483647 - 1, true, true, false, true};
    zuvo::state::testing::state_root root;
    const auto file = root.path() / "state.json";
    for (const auto& saved : {standard_record, negative}) {
        const std::string whole = serialize_window_state({{"main", saved}});
        // One record takes fourteen lines: the opening brace, the label, ten members and two
        // closing braces. That gives 13 line breaks, with none after the last brace.
        ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 13) << whole;
        // Starts at the empty file and ends one byte short of the whole. The last cut drops only
        // the final brace; if the writer ended with a line break, that cut would leave complete
        // JSON and be accepted.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            zuvo::state::testing::write_bytes(file, whole.substr(0, length));
            EXPECT_FALSE(read_state_file(file).ok()) << whole.substr(0, length);
        }
        // The uncut text must read back equal, which shows that the refusals above came from the
        // cuts and not from the record or the path.
        zuvo::state::testing::write_bytes(file, whole);
        auto read_back = read_state_file(file);
        ASSERT_TRUE(read_back.ok()) << read_back.message();
        EXPECT_EQ(*read_back, (record_cache{{"main", saved}}));
    }
}

TEST(window_state_writer, writes_the_fixed_layout) {
    EXPECT_EQ(serialize_window_state({}), "{}");

    const window_record extremes{4294967295u, 1, -2147483647 - 1, 2147483647, -1, 0, true, false, false, true};
    // The first label mixes characters that JSON must escape (quote, backslash, line break,
    // control byte 1) with ones that may stay as they are (slash and a two-byte UTF-8 letter).
    const record_cache two = {{"a\"b\\c\n/\xC3\xA9\x01", extremes}, {"main", standard_record}};
    const std::string odd_block =
        "  \"a\\\"b\\\\c\\n/\xC3\xA9\\u0001\": {\n"
        "    \"width\": 4294967295,\n"
        "    \"height\": 1,\n"
        "    \"x\": -2147483648,\n"
        "    \"y\": 2147483647,\n"
        "    \"prev_x\": -1,\n"
        "    \"prev_y\": 0,\n"
        "    \"maximized\": true,\n"
        "    \"visible\": false,\n"
        "    \"decorated\": false,\n"
        "    \"fullscreen\": true\n"
        "  }";
    const std::string main_block =
        "  \"main\": {\n"
        "    \"width\": 800,\n"
        "    \"height\": 600,\n"
        "    \"x\": 10,\n"
        "    \"y\": 20,\n"
        "    \"prev_x\": -5,\n"
        "    \"prev_y\": -6,\n"
        "    \"maximized\": false,\n"
        "    \"visible\": true,\n"
        "    \"decorated\": true,\n"
        "    \"fullscreen\": false\n"
        "  }";
    const std::string written = serialize_window_state(two);
    // The order of several labels is free; the members are joined by a comma and a line break.
    EXPECT_TRUE(written == "{\n" + odd_block + ",\n" + main_block + "\n}" ||
                written == "{\n" + main_block + ",\n" + odd_block + "\n}")
        << written;

    // Comparing maps instead of text makes this check independent of the label order, and it
    // proves that the escaped label decodes to its original bytes.
    auto read_back = parse_window_state(written);
    ASSERT_TRUE(read_back.ok()) << read_back.message();
    EXPECT_EQ(*read_back, two);
}

}  // namespace
