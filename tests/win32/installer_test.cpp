// Installers started through ShellExecuteW: a recording program stands in for the NSIS setup
// program and writes down the parameters as Windows' own command-line rules split them.
#include <gtest/gtest.h>

#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "src/update/installer_command.h"
#include "test_support.h"

namespace zuvo::win32_test {
namespace {

// Starts a recording program under an installer's name and compares what it received with what was
// asked for. Each test builds its parameters with nsis_parameters, starts the copy through
// launch_installer and waits for its record. The started program reads the record file's name from
// its environment, so SetUp sets that before any launch. The tests outside the fixture cover a
// missing installer and the path of msiexec.
class installer_launch : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fresh_folder("installer") / "ZUVO-3.0.0-updater-x7Qa2Z";
        std::filesystem::create_directories(folder_);
        installer_ = folder_ / "ZUVO-3.0.0-installer.exe";
        std::filesystem::copy_file(program_folder() / "win32_recorder.exe", installer_);
        set_environment(L"ZUVO_RECORD_FILE", folder_ / "records.txt");
    }
    void TearDown() override { set_environment(L"ZUVO_RECORD_FILE", {}); }

    std::filesystem::path folder_;
    std::filesystem::path installer_;
};

TEST_F(installer_launch, the_setup_program_gets_the_exact_update_parameter_line) {
    update::installer_request request;
    request.relaunch_arguments = {"zuvo-desktop://open?path=/trips"};
    const std::string parameters = update::nsis_parameters(request);
    // This is fatal because the checks on the started process below build on this exact text.
    ASSERT_EQ(parameters, "/P /UPDATE /R /ARGS \"zuvo-desktop://open?path=/trips\"");

    fw::win32::win32_os os;
    auto launched = os.launch_installer(fw::win32::narrow(installer_.wstring()), parameters);
    ASSERT_TRUE(launched) << launched.message();
    const auto seen = wait_for_records(folder_ / "records.txt", 1);
    ASSERT_EQ(seen.size(), 1u);
    // Only the end is compared, since the program name in front of the parameters may be quoted or
    // not.
    EXPECT_TRUE(seen[0].command_line.ends_with(" " + parameters)) << seen[0].command_line;
    // The quotes around the link are gone after splitting, and the program's own path comes first.
    EXPECT_EQ(seen[0].arguments, (std::vector<std::string>{fw::win32::narrow(installer_.wstring()), "/P", "/UPDATE",
                                                           "/R", "/ARGS", "zuvo-desktop://open?path=/trips"}));
}

TEST_F(installer_launch, relaunch_arguments_come_back_whole_from_the_windows_command_line) {
    // The cases cover no arguments at all, a trailing backslash after a space, and a mix of empty
    // text, quotes, a tab and backslashes. In "C:\My Files\" the last backslash must be doubled
    // inside quotes, or it would escape the closing one.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"C:\\My Files\\"},
        {"", "say \"hi\"", "tab\there", "back\\\\slashes\\"},
    };
    fw::win32::win32_os os;
    std::size_t expected_records = 0;
    for (const auto& arguments : cases) {
        update::installer_request request;
        request.relaunch_arguments = arguments;
        ASSERT_TRUE(os.launch_installer(fw::win32::narrow(installer_.wstring()), update::nsis_parameters(request)));
        // Records add up in one file, so the count to wait for goes 1, 2, 3. Waiting before the
        // next launch makes the last record belong to this case.
        const auto seen = wait_for_records(folder_ / "records.txt", ++expected_records);
        ASSERT_EQ(seen.size(), expected_records);
        // /ARGS is present even when no argument follows it.
        std::vector<std::string> expected = {fw::win32::narrow(installer_.wstring()), "/P", "/UPDATE", "/R", "/ARGS"};
        expected.insert(expected.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(seen.back().arguments, expected) << seen.back().command_line;
    }
}

TEST(installer_launch_failure, a_missing_installer_gives_the_systems_words_for_the_error) {
    fw::win32::win32_os os;
    auto launched = os.launch_installer("C:\\zuvo-nowhere\\ZUVO-3.0.0-installer.exe", "/P /UPDATE");
    ASSERT_FALSE(launched);
    // Both the folder and the file are missing, so Windows may report either one.
    EXPECT_TRUE(launched.message() == fw::win32::system_error_text(ERROR_FILE_NOT_FOUND) ||
                launched.message() == fw::win32::system_error_text(ERROR_PATH_NOT_FOUND))
        << launched.message();
}

TEST(msiexec, is_taken_from_the_system_root) {
    wchar_t root[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"SYSTEMROOT", root, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::string file = update::msiexec_file(fw::win32::narrow(std::wstring(root, length)));
    EXPECT_EQ(file, fw::win32::narrow(std::wstring(root, length)) + "\\System32\\msiexec.exe");
    // The file must also exist, which catches a path that is well formed but wrong.
    EXPECT_TRUE(std::filesystem::exists(fw::win32::widen(file)));
}

}  // namespace
}  // namespace zuvo::win32_test
