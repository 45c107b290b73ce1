// How the Windows backend reads ShellExecuteW results and builds its open requests.
#include <gtest/gtest.h>

#include "framework/win32/rules/shell_execute_result.h"
#include "framework/win32/rules/shell_open_request.h"
#include "support/text/windows_command_line.h"

namespace zuvo::fw::win32 {
namespace {

// Checks two translations around ShellExecuteW: its result code into a failure, and a target into
// the file and parameters to open. A failure carries either its own text or a system error number
// to be put into words later. Results above 32 mean success, so the table stays at 32 and below.
TEST(classify_shell_execute_result, names_the_cause_or_defers_to_the_system) {
    struct row {
        std::intptr_t result;
        std::string text;
        std::uint32_t system_error;
    };
    // In each row either the text is empty or the system error is 0. Codes 2, 3, 5 and 11 are also
    // system error numbers and pass through unchanged; 1 and 19 have no known cause here, so the
    // text names the number.
    const std::vector<row> rows = {
        {0, "the system is out of memory or resources", 0},
        {8, "the system is out of memory or resources", 0},
        {26, "a sharing violation occurred", 0},
        {27, "no application is associated with the installer", 0},
        {31, "no application is associated with the installer", 0},
        {28, "the DDE transaction failed", 0},
        {29, "the DDE transaction failed", 0},
        {30, "the DDE transaction failed", 0},
        {32, "the specified DLL was not found", 0},
        {2, "", 2},
        {3, "", 3},
        {5, "", 5},
        {11, "", 11},
        {1, "ShellExecuteW failed with code 1", 0},
        {19, "ShellExecuteW failed with code 19", 0},
    };
    for (const auto& r : rows) {
        const auto failure = classify_shell_execute_result(r.result);
        EXPECT_EQ(failure.text, r.text) << r.result;
        EXPECT_EQ(failure.system_error, r.system_error) << r.result;
    }
}

TEST(default_handler_request, sends_urls_as_they_are_and_folders_to_explorer) {
    // The space stays unescaped and unquoted, because the URL travels as the file and not on a
    // command line.
    EXPECT_EQ(default_handler_request("https://example.com/a b?c=d", false),
              (shell_open_request{"https://example.com/a b?c=d", ""}));
    EXPECT_EQ(default_handler_request("mailto:a@example.com", false), (shell_open_request{"mailto:a@example.com", ""}));
    // Explorer must receive the folder as one argument, trailing backslashes included.
    for (const std::string folder : {"C:\\Users\\Ann Lee\\Trips", "C:\\", "\\\\server\\share\\a b\\\\"}) {
        const auto request = default_handler_request(folder, true);
        EXPECT_EQ(request.file, "explorer.exe");
        EXPECT_EQ(text::split_windows_command_line(request.parameters), std::vector<std::string>{folder}) << folder;
    }
}

}  // namespace
}  // namespace zuvo::fw::win32
