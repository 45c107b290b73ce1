#pragma once
// Splitting the decoded text of a minisign file into its lines.
#include <string_view>
#include <vector>

namespace zuvo::minisign {

// Lines separated by line feeds; a carriage return ending a line is dropped with it, so files
// that went through a Windows editor still read the same.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace zuvo::minisign
