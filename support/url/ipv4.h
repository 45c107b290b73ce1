#pragma once
// IPv4 addresses in URL hosts: the lenient forms the URL parser accepts (decimal, octal with a
// leading 0, hexadecimal with 0x, and fewer than four parts) and the dotted-decimal serialisation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::url {

// True when the last dot-separated label (ignoring one trailing empty label) is all digits or
// parses as an IPv4 number: such a domain must be an IPv4 address or nothing.
bool ends_in_a_number(std::string_view domain) noexcept;

// The address, or nullopt when the text is not a valid IPv4 address.
std::optional<std::uint32_t> parse_ipv4(std::string_view text) noexcept;

std::string serialize_ipv4(std::uint32_t address);

}  // namespace zuvo::url
