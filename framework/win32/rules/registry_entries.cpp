/*
 * Builds the registry values for a link scheme without touching the registry. The program path is
 * first reduced to its plain form, and that one result goes into both the icon and the open
 * command.
 */
#include "framework/win32/rules/registry_entries.h"

namespace zuvo::fw::win32 {

namespace {

constexpr std::size_t max_plain_path = 259;  // MAX_PATH less the terminating zero

bool is_drive_path(std::string_view path) {
    return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && path[2] == '\\';
}

}  // namespace

std::string registry_program_path(std::string_view canonical_path) {
    constexpr std::string_view verbatim = "\\\\?\\";
    constexpr std::string_view verbatim_unc = "\\\\?\\UNC\\";
    // The UNC prefix is tested first because it also begins with the shorter verbatim prefix. For
    // example, "\\?\UNC\server\share\a.exe" becomes "\\server\share\a.exe".
    if (canonical_path.starts_with(verbatim_unc)) {
        const std::string plain = "\\\\" + std::string(canonical_path.substr(verbatim_unc.size()));
        return plain.size() <= max_plain_path ? plain : std::string(canonical_path);
    }
    if (canonical_path.starts_with(verbatim)) {
        const std::string_view plain = canonical_path.substr(verbatim.size());
        // A path such as "\\?\Volume{...}\a.exe" has no drive letter, so it falls through and
        // keeps its prefix.
        if (is_drive_path(plain) && plain.size() <= max_plain_path) return std::string(plain);
    }
    return std::string(canonical_path);
}

std::vector<registry_value> windows_scheme_registration(std::string_view identifier, std::string_view scheme,
                                                        std::string_view program_path) {
    const std::string key = "Software\\Classes\\" + std::string(scheme);
    const std::string path = registry_program_path(program_path);
    // The quotes in the open command keep a program path with spaces in one piece, and the link
    // one argument.
    return {
        {key, "", "URL:" + std::string(identifier) + " protocol"},
        {key, "URL Protocol", ""},
        {key + "\\DefaultIcon", "", path + ",0"},
        {key + "\\shell\\open\\command", "", "\"" + path + "\" \"%1\""},
    };
}

}  // namespace zuvo::fw::win32
