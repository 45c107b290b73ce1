#pragma once
// Splits a Windows command-line parameter text into arguments by the rules programs built with
// the Microsoft C runtime use: whitespace separates; double quotes group; 2n backslashes before a
// quote become n and the quote toggles grouping; 2n+1 become n and a literal quote; inside a
// group, two quotes in a row are one literal quote.
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::text {

std::vector<std::string> split_windows_command_line(std::string_view parameters);

}  // namespace zuvo::text
