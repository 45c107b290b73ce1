#pragma once
// Canonical forms of URL pattern component text, produced by running the URL parser on the text
// alone (from the matching state) so that patterns and URLs are compared in the same form.
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::url {

zuvo::result<std::string> canonicalize_protocol(std::string_view value);
zuvo::result<std::string> canonicalize_username(std::string_view value);
zuvo::result<std::string> canonicalize_password(std::string_view value);
// As the host of an https URL.
zuvo::result<std::string> canonicalize_hostname(std::string_view value);
// As the host of a URL of `protocol` (an empty protocol counts as https).
zuvo::result<std::string> canonicalize_hostname_for(std::string_view value, std::string_view protocol);
// Bracketed IPv6 pattern text: hex digits, "[", "]" and ":" only, lower-cased.
zuvo::result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// Digits up to the first other character; a scheme's default port becomes "".
zuvo::result<std::string> canonicalize_port(std::string_view value);
zuvo::result<std::string> canonicalize_port_for(std::string_view value, std::string_view protocol);
// A piece of a hierarchical path (it need not start with "/").
zuvo::result<std::string> canonicalize_pathname(std::string_view value);
zuvo::result<std::string> canonicalize_opaque_pathname(std::string_view value);
zuvo::result<std::string> canonicalize_search(std::string_view value);
zuvo::result<std::string> canonicalize_hash(std::string_view value);

}  // namespace zuvo::url
