#include "support/file/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/temp_folder.h"

namespace {

using zuvo::files::replace_file_contents;
using zuvo::testing::file_bytes;
using zuvo::testing::write_bytes;
using zuvo::testing::temp_folder;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(replace_file, replaces_the_content_and_leaves_no_temporary_behind) {
    temp_folder root;
    const auto file = root.path() / "state.json";
    ASSERT_TRUE(replace_file_contents(file, "first").ok());
    EXPECT_EQ(file_bytes(file), "first");
    // A longer old content must not survive past the new, shorter one.
    ASSERT_TRUE(replace_file_contents(file, std::string(10000, 'x')).ok());
    ASSERT_TRUE(replace_file_contents(file, "").ok());
    EXPECT_EQ(file_bytes(file), "");
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"state.json"});
}

TEST(replace_file, a_failure_leaves_the_target_and_no_temporary) {
    temp_folder root;
    // A missing folder: nothing is created.
    EXPECT_FALSE(replace_file_contents(root.path() / "missing" / "state.json", "new").ok());
    EXPECT_TRUE(names_in(root.path()).empty());

    // The rename fails when a non-empty folder has the target's name; the temporary is removed.
    const auto occupied = root.path() / "state.json";
    write_bytes(occupied / "inside", "old");
    EXPECT_FALSE(replace_file_contents(occupied, "new").ok());
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"state.json"});
    EXPECT_EQ(file_bytes(occupied / "inside"), "old");
}

TEST(replace_file, only_the_temporaries_of_the_target_are_leftovers) {
    temp_folder root;
    const auto file = root.path() / "state.json";
    write_bytes(file, "kept");
    struct row {
        std::string name;
        bool leftover;
    };
    const row rows[] = {
        {"state.json.a1B2c3", true},   {"state.json.XXXXXX", true},  {"state.json.a1B2c", false},
        {"state.json.a1B2c3d", false}, {"state.json.a1B-c3", false}, {"state.json.bak123x", false},
        {"other.json.a1B2c3", false},  {"state.jsonXa1B2c3", false}, {"xstate.json.a1B2c", false},
    };
    std::vector<std::string> expected = {"state.json"};
    for (const auto& r : rows) {
        write_bytes(root.path() / r.name, "x");
        if (!r.leftover) expected.push_back(r.name);
    }
    // A folder, and a link to a file elsewhere, with a leftover's name are not removed.
    std::filesystem::create_directory(root.path() / "state.json.folder");
    write_bytes(root.path() / "elsewhere" / "target", "not ours");
    expected.insert(expected.end(), {"state.json.folder", "elsewhere"});
    std::error_code link_error;
    std::filesystem::create_symlink(root.path() / "elsewhere" / "target", root.path() / "state.json.link00", link_error);
#if !defined(_WIN32)
    ASSERT_FALSE(link_error) << link_error.message();
#endif
    // On Windows a symbolic link takes a privilege that users do not have by default.
    if (!link_error) expected.push_back("state.json.link00");
    std::sort(expected.begin(), expected.end());

    EXPECT_EQ(zuvo::files::remove_leftover_temporaries(file), 2u);
    EXPECT_EQ(names_in(root.path()), expected);
    EXPECT_EQ(file_bytes(file), "kept");
    EXPECT_EQ(file_bytes(root.path() / "elsewhere" / "target"), "not ours");
    // A folder that does not exist has nothing to clear.
    EXPECT_EQ(zuvo::files::remove_leftover_temporaries(root.path() / "missing" / "state.json"), 0u);
}

}  // namespace
