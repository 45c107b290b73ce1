/*
 * Converts between UTF-8 and the wide strings of Windows, and words Windows error codes through
 * the same conversion.
 */
#include "framework/win32/wide_text.h"

#include <windows.h>

#include "support/text/utf16.h"

namespace zuvo::fw::win32 {

// The casts below reinterpret one unit type as the other, which needs equal sizes.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows API's wide strings are UTF-16");

std::wstring widen(std::string_view utf8) {
    const std::u16string units = text::utf8_to_utf16(utf8);
    return std::wstring(reinterpret_cast<const wchar_t*>(units.data()), units.size());
}

std::string narrow(std::wstring_view utf16) {
    return text::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

std::string system_error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a pointer to its own buffer, so it
    // gets the address of ours, cast to the declared type.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A code without a system message, say 99999, ends as "Windows error (os error 99999)".
    std::wstring words = length > 0 ? std::wstring(buffer, length) : L"Windows error";
    if (buffer) ::LocalFree(buffer);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) words.pop_back();
    return narrow(words) + " (os error " + std::to_string(code) + ")";
}

}  // namespace zuvo::fw::win32
