#pragma once
// IPv6 addresses in URL hosts (the text between the brackets): parsing with "::" compression and
// an embedded dotted IPv4 tail, and the canonical serialisation (lower-case hex, the first
// longest run of two or more zero pieces compressed).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::url {

using ipv6_address = std::array<std::uint16_t, 8>;

std::optional<ipv6_address> parse_ipv6(std::string_view text) noexcept;

// Without the brackets.
std::string serialize_ipv6(const ipv6_address& address);

}  // namespace zuvo::url
