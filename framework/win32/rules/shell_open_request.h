#pragma once
// What is handed to the Windows shell to open a text with the system's default handler: a URL
// goes as the file itself, so the scheme's default action runs; an existing folder goes to
// Explorer. Pure, so that it is tested on every platform.
#include <string>
#include <string_view>

namespace zuvo::fw::win32 {

struct shell_open_request {
    std::string file;
    std::string parameters;  // empty: none
    bool operator==(const shell_open_request&) const = default;
};

shell_open_request default_handler_request(std::string_view target, bool names_existing_folder);

}  // namespace zuvo::fw::win32
