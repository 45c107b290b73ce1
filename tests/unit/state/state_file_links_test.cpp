#include "src/state/state_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state_records.h"
#include "state_run.h"

// What stands in the state file's place: FIFOs, links and other users' files.
namespace {

using zuvo::state::parse_window_state;
using zuvo::state::read_state_file;
using zuvo::state::record_cache;
using zuvo::state::serialize_window_state;
using zuvo::state::window_record;

using zuvo::state::testing::main_file;
using zuvo::state::testing::record_members;
using zuvo::state::testing::standard_record;

TEST(window_state_reader, reads_only_a_small_regular_file_and_never_waits_on_one) {
    zuvo::state::testing::state_root root;
    const auto folder = root.path();
    const auto valid = main_file(record_members());
    // Whitespace pads a valid file to a length; JSON allows it anywhere around the object.
    const auto padded = [&](std::size_t length) { return valid + std::string(length - valid.size(), ' '); };
    const auto regular = [&](const std::string& name, const std::string& bytes) {
        zuvo::state::testing::write_bytes(folder / name, bytes);
        return folder / name;
    };
    const auto fifo = [&](const std::string& name) {
        EXPECT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
        return folder / name;
    };
    const auto link = [&](const std::string& name, const std::filesystem::path& to) {
        std::filesystem::create_symlink(to, folder / name);
        return folder / name;
    };
    const auto sparse = [&](const std::string& name, std::uintmax_t length) {
        zuvo::state::testing::write_bytes(folder / name, "");
        std::filesystem::resize_file(folder / name, length);
        return folder / name;
    };
    std::filesystem::create_directories(folder / "a-folder");

    struct row {
        std::filesystem::path file;
        bool read;
    };
    const std::vector<row> rows = {
        {regular("at-the-limit", padded(zuvo::state::longest_state_file)), true},
        {link("link-to-a-regular-file", "at-the-limit"), true},
        {regular("one-byte-more", padded(zuvo::state::longest_state_file + 1)), false},
        {sparse("one-gib", std::uintmax_t{1} << 30), false},
        {fifo("a-fifo"), false},
        {link("link-to-a-fifo", folder / "a-fifo"), false},
        {link("link-to-dev-zero", "/dev/zero"), false},
        {link("link-to-dev-null", "/dev/null"), false},
        {folder / "a-folder", false},
        {link("link-to-nothing", folder / "missing"), false},
    };
    for (const auto& r : rows) {
        auto read = read_state_file(r.file);
        EXPECT_EQ(read.ok(), r.read) << r.file << (read ? "" : ": " + read.message());
        if (read) {
            EXPECT_EQ(*read, (record_cache{{"main", standard_record}})) << r.file;
        }
    }
}

TEST(window_state_writer, writes_through_a_link_to_a_regular_file_and_replaces_any_other_link) {
    zuvo::state::testing::state_root root;
    const auto folder = root.path() / "config";
    const auto dotfiles = root.path() / "dotfiles";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(dotfiles / "deeper");
    const record_cache saved = {{"main", standard_record}};
    const std::string written = serialize_window_state(saved);
    ASSERT_EQ(::mkfifo((dotfiles / "a-fifo").c_str(), 0600), 0);
    zuvo::state::testing::write_bytes(dotfiles / "deeper" / "state.json", "old");
    // Another user's file, where this user may hand a file to another (as root).
    zuvo::state::testing::write_bytes(dotfiles / "theirs.json", "theirs");
    const bool have_theirs = ::chown((dotfiles / "theirs.json").c_str(), ::geteuid() + 1, ::getegid()) == 0;

    struct row {
        std::string name;
        std::filesystem::path link_to;           // as written into the link
        std::optional<std::filesystem::path> through;  // the file written, or nothing: the link is replaced
    };
    const std::vector<row> rows = {
        {"absolute", dotfiles / "deeper" / "state.json", dotfiles / "deeper" / "state.json"},
        {"relative", "../dotfiles/deeper/state.json", dotfiles / "deeper" / "state.json"},
        {"two-links", folder / "absolute", dotfiles / "deeper" / "state.json"},
        {"dangling", dotfiles / "missing.json", std::nullopt},
        {"to-a-fifo", dotfiles / "a-fifo", std::nullopt},
        {"to-a-folder", dotfiles / "deeper", std::nullopt},
        {"loop", folder / "loop", std::nullopt},
        {"to-another-users-file", dotfiles / "theirs.json", std::nullopt},
    };
    for (const auto& r : rows) {
        if (r.name == "to-another-users-file" && !have_theirs) continue;
        const auto link = folder / r.name;
        std::filesystem::create_symlink(r.link_to, link);
        zuvo::state::testing::write_bytes(dotfiles / "deeper" / "state.json", "old");
        ASSERT_TRUE(zuvo::state::write_state_file(link, saved).ok()) << r.name;
        if (r.through) {
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << r.name;
            EXPECT_EQ(std::filesystem::read_symlink(link), r.link_to) << r.name;
            EXPECT_EQ(zuvo::state::testing::file_bytes(*r.through), written) << r.name;
        } else {
            EXPECT_FALSE(std::filesystem::is_symlink(link)) << r.name;
            EXPECT_EQ(zuvo::state::testing::file_bytes(link), written) << r.name;
            EXPECT_EQ(zuvo::state::testing::file_bytes(dotfiles / "deeper" / "state.json"), "old") << r.name;
        }
    }
    // Nothing else was left anywhere, and what the links led to is as it was.
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(dotfiles)) beside.push_back(entry.path().filename());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"a-fifo", "deeper", "theirs.json"}));
    EXPECT_TRUE(std::filesystem::is_fifo(dotfiles / "a-fifo"));
    EXPECT_EQ(zuvo::state::testing::file_bytes(dotfiles / "theirs.json"), "theirs");
}

}  // namespace
