#pragma once
// Domain to ASCII: UTS #46 processing of a domain name as URL hosts need it.
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::url {

// `domain` is UTF-8. Lenient mode (the URL parser's): hyphen placement, label and name lengths
// and STD3 ASCII rules are not checked; Bidi and joiner rules are; nontransitional processing
// (so "ß" is kept and encoded). A domain of ASCII only is lower-cased and not checked further,
// "xn--" labels included. Strict mode checks everything. Fails when the result is empty or holds
// a forbidden domain code point.
zuvo::result<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

}  // namespace zuvo::url
