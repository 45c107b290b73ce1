#pragma once
// Texts for the Windows side of the file blocks: a path as UTF-8, and a failure in the system's
// own words.
#include <filesystem>
#include <string>

namespace zuvo::files {

std::string path_text(const std::filesystem::path& path);

// `what` followed by the system's message for `code`, as in "cannot create X: Access is denied."
std::string system_failure_text(const std::string& what, unsigned long code);

}  // namespace zuvo::files
