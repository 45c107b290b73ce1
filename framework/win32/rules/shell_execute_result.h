#pragma once
// What a ShellExecuteW result of 32 or less means. Pure, so that it is tested on every platform.
#include <cstdint>
#include <string>

namespace zuvo::fw::win32 {

struct shell_execute_failure {
    std::string text;                // the cause, when the result is one of the shell's own codes
    std::uint32_t system_error = 0;  // otherwise a Windows error code, rendered in the system's words
};

// Results above 32 are successes and are not passed here.
shell_execute_failure classify_shell_execute_result(std::intptr_t result);

}  // namespace zuvo::fw::win32
