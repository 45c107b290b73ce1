#pragma once
// The component-by-component description of a URL pattern or of a URL to match against one,
// and its processing: defaults from a base URL, then each component's own rules.
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::url {

struct url_pattern_init {
    std::optional<std::string> protocol;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> hostname;
    std::optional<std::string> port;
    std::optional<std::string> pathname;
    std::optional<std::string> search;
    std::optional<std::string> hash;
    std::optional<std::string> base_url;
};

// "pattern": the values are pattern text and are kept as written (base URL parts are escaped);
// "url": the values are URL parts and are canonicalised.
enum class init_type { pattern, url };

// Processes `init` on top of `start` (the values to begin with; its base_url is ignored).
// Fails when the base URL does not parse or, for "url", when a value is invalid.
zuvo::result<url_pattern_init> process_url_pattern_init(const url_pattern_init& init, init_type type,
                                                        const url_pattern_init& start = {});

}  // namespace zuvo::url
