#pragma once
// The special schemes and their default ports.
#include <cstdint>
#include <optional>
#include <string_view>

namespace zuvo::url {

// "ftp", "file", "http", "https", "ws", "wss" (compared exactly: schemes are stored lower-case).
bool is_special_scheme(std::string_view scheme) noexcept;

// 21, 80, 443, 80, 443 for ftp, http, https, ws, wss; none for "file" and every other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;

}  // namespace zuvo::url
