#include "framework/win32/rules/shell_open_request.h"

namespace zuvo::fw::win32 {

shell_open_request default_handler_request(std::string_view target, bool names_existing_folder) {
    if (!names_existing_folder) return {std::string(target), ""};
    // One quoted argument: trailing backslashes are doubled so that none escapes the closing quote.
    // A folder name cannot hold a double quote, so nothing else needs escaping.
    std::size_t trailing = 0;
    while (trailing < target.size() && target[target.size() - 1 - trailing] == '\\') ++trailing;
    return {"explorer.exe", "\"" + std::string(target) + std::string(trailing, '\\') + "\""};
}

}  // namespace zuvo::fw::win32
