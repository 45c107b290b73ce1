#pragma once
// Reading a minisign file given Base64-encoded, and splitting its text into lines.
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::minisign {

// Lines separated by line feeds; a carriage return ending a line is dropped with it, so files
// that went through a Windows editor still read the same.
std::vector<std::string_view> split_lines(std::string_view text);

// The file's text from its Base64 form; it must be UTF-8. `what` names the file in the error
// ("public key", "signature").
result<std::string> decode_file_text(std::string_view encoded_file, std::string_view what);

}  // namespace zuvo::minisign
