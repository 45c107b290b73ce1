#pragma once
// The URL checks the updater makes on endpoint and package addresses.
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::update {

struct checked_url {
    std::string href;    // the URL as it will be requested
    std::string scheme;  // lower case, without ':'
};

// Parses an absolute URL; the error says why the text is not one.
result<checked_url> parse_absolute_url(std::string_view text);

}  // namespace zuvo::update
