#include "support/file/private_files.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/temp_folder.h"

namespace {

using namespace zuvo::files;
using zuvo::testing::file_bytes;
using zuvo::testing::temp_folder;
using zuvo::testing::write_bytes;

TEST(private_files, a_folder_is_created_once_and_an_existing_name_is_reported) {
    temp_folder root;
    const auto folder = root / "work";
    auto first = create_private_folder(folder);
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(*first, folder_creation::created);
    auto again = create_private_folder(folder);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_EQ(*again, folder_creation::existed);
    // A file of that name counts as taken, and is left as it was.
    write_bytes(root / "taken", "mine");
    EXPECT_EQ(*create_private_folder(root / "taken"), folder_creation::existed);
    EXPECT_EQ(file_bytes(root / "taken"), "mine");
    // A missing parent is a failure that names the folder.
    auto orphan = create_private_folder(root / "missing" / "work");
    ASSERT_FALSE(orphan.ok());
    EXPECT_NE(orphan.message().find("cannot create"), std::string::npos) << orphan.message();
}

TEST(private_files, folders_below_are_made_and_a_file_in_the_way_is_refused) {
    temp_folder root;
    ASSERT_TRUE(create_folders_below(root.path(), "a/b/c").ok());
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b" / "c"));
    // Existing folders are taken as they are.
    EXPECT_TRUE(create_folders_below(root.path(), "a/b").ok());
    write_bytes(root / "a" / "file", "x");
    auto blocked = create_folders_below(root.path(), "a/file/d");
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.message().find("not a folder"), std::string::npos) << blocked.message();
    EXPECT_FALSE(std::filesystem::exists(root / "a" / "file" / "d"));
}

TEST(private_files, a_new_file_is_written_whole_and_never_over_an_existing_one) {
    temp_folder root;
    const std::string bytes = std::string("setup\0bytes", 11) + std::string(100000, 'z');
    ASSERT_TRUE(write_new_file(root / "setup.exe", bytes).ok());
    EXPECT_EQ(file_bytes(root / "setup.exe"), bytes);
    EXPECT_FALSE(write_new_file(root / "setup.exe", "other").ok());
    EXPECT_EQ(file_bytes(root / "setup.exe"), bytes);
    EXPECT_FALSE(write_new_file(root / "missing" / "setup.exe", "x").ok());
}

}  // namespace
