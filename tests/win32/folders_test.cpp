// The known folders and the temporary folder as Windows names them.
#include <gtest/gtest.h>

#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "src/config/data_folders.h"
#include "test_support.h"

namespace zuvo::win32_test {
namespace {

// Compares the folders the program uses with what Windows reports through the environment and
// GetTempPathW. environment_path supplies the expected values and returns an empty path when a
// variable is missing or too long. The temporary folder test changes variables of the whole
// process, so it saves them first and puts them back before checking.
std::filesystem::path environment_path(const wchar_t* name) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, MAX_PATH);
    // The returned length leaves out the terminating zero. It is 0 on failure, and if the buffer
    // is too small it is the size needed, in which case the buffer must not be read.
    return length > 0 && length < MAX_PATH ? std::filesystem::path(std::wstring(buffer, length)) : std::filesystem::path();
}

TEST(data_folders, are_the_users_roaming_and_local_application_data_joined_with_the_identifier) {
    fw::win32::win32_os os;
    const auto profile = environment_path(L"USERPROFILE");
    ASSERT_FALSE(profile.empty());
    auto configuration = config::configuration_folder(os);
    auto local = config::local_data_folder(os);
    ASSERT_TRUE(configuration) << configuration.message();
    ASSERT_TRUE(local) << local.message();
    EXPECT_EQ(*configuration, profile / "AppData" / "Roaming" / "com.zuvojourneys.app");
    EXPECT_EQ(*local, profile / "AppData" / "Local" / "com.zuvojourneys.app");
}

TEST(temp_folder, is_the_systems_and_always_absolute) {
    fw::win32::win32_os os;
    wchar_t reported[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, reported);
    EXPECT_EQ(os.temp_folder(), std::filesystem::path(std::wstring(reported, length)));

    const auto saved_tmp = environment_path(L"TMP");
    const auto saved_temp = environment_path(L"TEMP");
    // Windows looks at TMP before TEMP; setting both to the same relative name leaves no absolute
    // one to fall back on.
    set_environment(L"TMP", L"zuvo-relative-temp");
    set_environment(L"TEMP", L"zuvo-relative-temp");
    const auto folder = os.temp_folder();
    set_environment(L"TMP", saved_tmp);
    set_environment(L"TEMP", saved_temp);
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // A path ending in a separator has an empty filename, so parent_path first takes the separator
    // off.
    EXPECT_EQ(folder.lexically_normal().parent_path().filename(), "zuvo-relative-temp") << folder;
}

}  // namespace
}  // namespace zuvo::win32_test
