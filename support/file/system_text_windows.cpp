/*
 * Makes UTF-8 text for messages out of what Windows gives in UTF-16: a path, or the system's own
 * sentence for an error code.
 */
#include "support/file/system_text_windows.h"

#include <windows.h>

#include <string_view>

#include "support/text/utf16.h"

namespace zuvo::files {

std::string path_text(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return text::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string system_failure_text(const std::string& what, unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message;
    if (length > 0 && buffer != nullptr) {
        message = text::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
        // System messages end in a line break; without this "Access is denied.\r\n" would split
        // the caller's line.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
            message.pop_back();
        }
    }
    if (buffer != nullptr) ::LocalFree(buffer);
    // A code without a message still gives a text: 12345 becomes "system error 12345".
    if (message.empty()) message = "system error " + std::to_string(code);
    return what + ": " + message;
}

}  // namespace zuvo::files
