#pragma once
// Splits a URL pattern written as one string ("https://*.example.com/path/*?q#h") into its
// component pattern strings.
#include <string_view>

#include "support/result.h"
#include "support/url/pattern_init.h"

namespace zuvo::url {

// `input` must be well-formed UTF-8. Components the string does not reach are left out, except
// that a string with a hostname and no port gets the port "".
zuvo::result<url_pattern_init> parse_constructor_string(std::string_view input);

}  // namespace zuvo::url
