/*
 * Sorts a failed ShellExecuteW result into either a fixed text or a Windows error code for the
 * caller to render. Exactly one of the two is set: a zero system_error tells the caller to use the
 * text.
 */
#include "framework/win32/rules/shell_execute_result.h"

namespace zuvo::fw::win32 {

namespace {

// The values of the Windows SDK's SE_ERR_* and ERROR_* constants that ShellExecuteW returns.
enum : std::intptr_t {
    out_of_resources = 0,
    file_not_found = 2,
    path_not_found = 3,
    access_denied = 5,
    out_of_memory = 8,
    bad_format = 11,
    sharing_violation = 26,
    association_incomplete = 27,
    dde_timeout = 28,
    dde_failed = 29,
    dde_busy = 30,
    no_association = 31,
    dll_not_found = 32,
};

}  // namespace

shell_execute_failure classify_shell_execute_result(std::intptr_t result) {
    switch (result) {
        // Result 0 needs a text of its own, since as a system_error it would read as no code at
        // all.
        case out_of_resources:
        case out_of_memory:
            return {"the system is out of memory or resources"};
        case sharing_violation:
            return {"a sharing violation occurred"};
        case association_incomplete:
        case no_association:
            return {"no application is associated with the installer"};
        case dde_timeout:
        case dde_failed:
        case dde_busy:
            return {"the DDE transaction failed"};
        case dll_not_found:
            return {"the specified DLL was not found"};
        // These four values equal the Windows error codes of the same meaning, so the number is
        // passed on and the text stays empty.
        case file_not_found:
        case path_not_found:
        case access_denied:
        case bad_format:
            return {"", static_cast<std::uint32_t>(result)};
        default:
            // An unlisted value keeps its number: 7 gives "ShellExecuteW failed with code 7".
            return {"ShellExecuteW failed with code " + std::to_string(result)};
    }
}

}  // namespace zuvo::fw::win32
