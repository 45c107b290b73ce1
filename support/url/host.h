#pragma once
// The URL host parser: bracketed IPv6, opaque hosts of non-special URLs, and domains (percent-
// decoded, domain-to-ASCII, then IPv4 when they end in a number). Hosts are kept serialised.
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::url {

// NUL, tab, LF, CR, space, # / : < > ? @ [ \ ] ^ |
bool is_forbidden_host_code_point(unsigned char c) noexcept;
// A forbidden host code point, a C0 control, % or DEL.
bool is_forbidden_domain_code_point(unsigned char c) noexcept;

// The serialised host (IPv6 in brackets, IPv4 dotted) or failure. `is_opaque` is true for
// non-special URLs, whose hosts other than IPv6 are only percent-encoded.
zuvo::result<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace zuvo::url
