#pragma once
// The built-in pages, compiled into the program Brotli-compressed and decompressed on lookup.
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::config {

// The decompressed bytes of "/index.html" or "/logo.png"; nothing for every other key.
std::optional<std::string> find_asset(std::string_view key);

}  // namespace zuvo::config
