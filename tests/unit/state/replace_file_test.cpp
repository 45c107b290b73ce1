#include "support/file/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state_run.h"

namespace {

using zuvo::files::replace_file_contents;
using zuvo::state::testing::file_bytes;
using zuvo::state::testing::state_root;
using zuvo::state::testing::write_bytes;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ReplaceFile, ReplacesTheContentAndLeavesNoTemporaryBehind) {
    state_root root;
    const auto file = root.path() / "state.json";
    ASSERT_TRUE(replace_file_contents(file, "first").ok());
    EXPECT_EQ(file_bytes(file), "first");
    // A longer old content must not survive past the new, shorter one.
    ASSERT_TRUE(replace_file_contents(file, std::string(10000, 'x')).ok());
    ASSERT_TRUE(replace_file_contents(file, "").ok());
    EXPECT_EQ(file_bytes(file), "");
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"state.json"});
}

TEST(ReplaceFile, AFailureLeavesTheTargetAndNoTemporary) {
    state_root root;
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

}  // namespace
