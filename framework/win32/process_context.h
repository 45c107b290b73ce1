#pragma once
// What this process was started with, as UTF-8 text: unpaired surrogates become U+FFFD.
#include <string>
#include <vector>

namespace zuvo::fw::win32 {

// The command line split by the Windows rules, program path first.
std::vector<std::string> process_arguments();

// The current folder, or empty text when it cannot be had.
std::string working_folder();

}  // namespace zuvo::fw::win32
