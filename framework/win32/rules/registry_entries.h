#pragma once
// What registering a link scheme writes into the current user's registry on Windows, as data:
// the Windows backend writes these values. Pure, so that it is tested on every platform.
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::fw::win32 {

struct registry_value {
    std::string key;   // below HKEY_CURRENT_USER
    std::string name;  // empty: the key's unnamed (default) value
    std::string data;  // REG_SZ
    bool operator==(const registry_value&) const = default;
};

// The program path as the registry should hold it: without the verbatim prefix "\\?\" of a
// canonical path, unless the path is not valid without it (too long, or not a drive or UNC path).
std::string registry_program_path(std::string_view canonical_path);

// In the order they are written: the scheme's key with "URL:<identifier> protocol" and an empty
// "URL Protocol", its DefaultIcon ("<path>,0"), and its shell\open\command ("\"<path>\" \"%1\"").
std::vector<registry_value> windows_scheme_registration(std::string_view identifier, std::string_view scheme,
                                                        std::string_view program_path);

}  // namespace zuvo::fw::win32
