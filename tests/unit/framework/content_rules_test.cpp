/*
 * Checks the rules for what page content may bring about: script dialogs, answers to
 * authentication challenges, and downloads. The rules are called as free functions on plain
 * values, so no window or engine is needed. Most cases are tables whose rows hold the input and
 * the expected result, and a failure prints the row's input or name. The download cases go from
 * the header that asks for a file, through the name made from the suggestion, to the number added
 * when that name is taken.
 */
#include "framework/content_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zuvo::fw::dialog_announcement;
using zuvo::fw::script_dialog_kind;
using kind = script_dialog_kind;

// A dialog needs a served top document and an announcement of the same kind and text. The
// leave-page question is matched by kind alone, because the engine supplies its words: "" was
// announced and "Are you sure?" is still shown. Printing also needs the announcement's last field
// to be true, which stands for a user gesture.
TEST(content_rules, a_dialog_shows_only_when_the_served_top_document_announced_it) {
    struct row {
        const char* name;
        bool top_served;
        std::optional<dialog_announcement> announced;
        kind asked;
        const char* message;
        bool shown;
    };
    const std::vector<row> rows = {
        {"the top page's own alert", true, dialog_announcement{kind::alert, "Saved", false}, kind::alert, "Saved", true},
        {"its prompt", true, dialog_announcement{kind::prompt, "Name?", false}, kind::prompt, "Name?", true},
        {"its confirm", true, dialog_announcement{kind::confirm, "", false}, kind::confirm, "", true},
        {"its leave-page question, in the engine's words", true, dialog_announcement{kind::before_unload, "", false},
         kind::before_unload, "Are you sure?", true},
        {"a leave-page question nobody announced", true, std::nullopt, kind::before_unload, "", false},
        {"nobody announced it: a frame of another origin", true, std::nullopt, kind::prompt, "Password?", false},
        {"announced another text", true, dialog_announcement{kind::alert, "Saved", false}, kind::alert, "Password?",
         false},
        {"announced another kind", true, dialog_announcement{kind::alert, "x", false}, kind::prompt, "x", false},
        {"a page the window does not serve", false, dialog_announcement{kind::alert, "x", false}, kind::alert, "x",
         false},
        {"printing after a click", true, dialog_announcement{kind::print, "", true}, kind::print, "", true},
        {"printing without a gesture", true, dialog_announcement{kind::print, "", false}, kind::print, "", false},
        {"printing nobody announced", true, std::nullopt, kind::print, "", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(zuvo::fw::may_show_dialog(r.top_served, r.announced, r.asked, r.message), r.shown) << r.name;
}

// A proxy's challenge is answered even when neither the challenger nor the top page is served. Any
// other challenge needs both, so a served host embedded in a foreign page gets no answer.
TEST(content_rules, only_proxies_and_the_served_host_on_its_own_page_get_answered) {
    struct row {
        bool for_proxy, challenger_served, top_served, answered;
    };
    const std::vector<row> rows = {
        {false, true, true, true},   {false, false, true, false}, {false, true, false, false},
        {false, false, false, false}, {true, false, false, true},  {true, false, true, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(zuvo::fw::may_answer_challenge(r.for_proxy, r.challenger_served, r.top_served), r.answered)
            << r.for_proxy << r.challenger_served << r.top_served;
}

// What counts is the word before the first semicolon, without surrounding spaces and in either
// case. It is compared whole, so "attachments" fails, and "attachment" as a parameter's value does
// not count.
TEST(content_rules, only_an_attachment_disposition_asks_for_a_saved_file) {
    struct row {
        const char* header;
        bool attachment;
    };
    const std::vector<row> rows = {
        {"attachment", true},
        {"attachment; filename=\"invoice.pdf\"", true},
        {"  ATTACHMENT ;filename=x", true},
        {"Attachment", true},
        {"inline", false},
        {"inline; filename=attachment", false},
        {"attachments", false},
        {"", false},
        {"form-data; name=attachment", false},
    };
    for (const auto& r : rows) EXPECT_EQ(zuvo::fw::is_attachment_disposition(r.header), r.attachment) << r.header;
}

TEST(content_rules, a_suggested_name_becomes_one_plain_visible_file_name) {
    struct row {
        std::string suggested, saved;
    };
    // The part after the last slash or backslash is kept, then leading dots and outer spaces go:
    // "../../.bashrc" becomes ".bashrc" and then "bashrc". If nothing is left, the name is
    // "download". Each control byte turns into one underscore; that row passes its length, 13,
    // because the NUL would otherwise end the string, and splits the literal so that "d" is not
    // read as part of the hex escape.
    const std::vector<row> rows = {
        {"invoice.pdf", "invoice.pdf"},
        {"invoice.pdf.sh", "invoice.pdf.sh"},  // kept as named; it is never saved executable
        {"../../.bashrc", "bashrc"},
        {"C:\\Users\\x\\run.bat", "run.bat"},
        {"/etc/passwd", "passwd"},
        {"...", "download"},
        {"", "download"},
        {"  spaced name.txt  ", "spaced name.txt"},
        {std::string("a\nb\tc\x7f" "d\0e.txt", 13), "a_b_c_d_e.txt"},
        {"Reisekosten für Zürich.pdf", "Reisekosten für Zürich.pdf"},
        {"dir/", "download"},
    };
    for (const auto& r : rows) EXPECT_EQ(zuvo::fw::download_file_name(r.suggested), r.saved) << r.suggested;
}

TEST(content_rules, a_long_name_is_cut_at_a_character_and_keeps_its_extension) {
    const std::string stem(300, 'a');
    // The limit covers the whole name, so the stem gives way: the four bytes of ".pdf" are kept
    // and the rest is filled with the stem.
    EXPECT_EQ(zuvo::fw::download_file_name(stem + ".pdf"), std::string(zuvo::fw::max_name_bytes - 4, 'a') + ".pdf");
    // Two-byte characters: the cut never splits one.
    std::string umlauts;
    for (int i = 0; i < 150; ++i) umlauts += "ü";
    const std::string saved = zuvo::fw::download_file_name(umlauts + ".txt");
    EXPECT_LE(saved.size(), zuvo::fw::max_name_bytes);
    EXPECT_EQ(saved.substr(saved.size() - 4), ".txt");
    // Each character of the stem takes two bytes, so an odd length would mean that the cut had
    // left half a character.
    EXPECT_EQ((saved.size() - 4) % 2, 0u) << saved;
    EXPECT_EQ(saved.substr(0, 2), "ü");
}

// The number goes before the last extension only, giving "archive.tar (1).gz", or at the end when
// there is none. Counting starts at 1 and is used only if the plain name is taken, so a taken
// "trip (1).ics" alone changes nothing.
TEST(content_rules, a_taken_name_gets_the_first_free_number) {
    struct row {
        std::string name;
        std::set<std::string> taken;
        std::string chosen;
    };
    const std::vector<row> rows = {
        {"trip.ics", {}, "trip.ics"},
        {"trip.ics", {"trip.ics"}, "trip (1).ics"},
        {"trip.ics", {"trip.ics", "trip (1).ics", "trip (2).ics"}, "trip (3).ics"},
        {"trip.ics", {"trip (1).ics"}, "trip.ics"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
        {"README", {"README"}, "README (1)"},
    };
    for (const auto& r : rows) {
        auto chosen = zuvo::fw::first_free_name(r.name, [&](const std::string& n) { return r.taken.count(n) > 0; });
        ASSERT_TRUE(chosen) << chosen.message();
        EXPECT_EQ(*chosen, r.chosen) << r.name;
    }
}

TEST(content_rules, when_every_name_is_taken_the_answer_is_a_failure) {
    int asked = 0;
    // The predicate calls every name taken and counts the questions. With a limit of 50 that makes
    // 51: the plain name and then the numbers 1 to 50.
    auto chosen = zuvo::fw::first_free_name("x.txt", [&](const std::string&) { return ++asked > 0; }, 50);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(asked, 51);
}

}  // namespace
