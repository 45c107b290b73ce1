#pragma once
// UTF-8 text of the program to the UTF-16 strings of the Windows API and back. Unpaired
// surrogates from Windows become U+FFFD.
#include <string>
#include <string_view>

namespace zuvo::fw::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's own words for a Windows error code, as in "File not found. (os error 2)".
std::string system_error_text(unsigned long code);

}  // namespace zuvo::fw::win32
