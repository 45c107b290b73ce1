#pragma once
// URL patterns ("https://app.example.com/*"): compiled from one string (with an optional base
// URL) or from separate components, and matched against URLs component by component.
//
// Supported: literal text (with "\" escapes) and "*" wildcards, which match any text. Refused
// when compiling, with an error that names the feature: named groups (":name"), regular
// expression groups other than "(.*)", modifiers ("?", "+", "*" after a group), "{...}" groups
// and the ignoreCase option.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"
#include "support/url/pattern_init.h"
#include "support/url/pattern_parser.h"
#include "support/url/url.h"

namespace zuvo::url {

enum class url_component : std::uint8_t { protocol, username, password, hostname, port, pathname, search, hash };
inline constexpr std::size_t url_component_count = 8;

struct url_pattern_options {
    bool ignore_case = false;  // not supported: compiling with it fails
};

// What one component of a URL was and what each of its pattern's wildcards matched, in order.
struct url_pattern_component_result {
    std::string input;
    std::vector<std::string> groups;
};

struct url_pattern_result {
    std::array<url_pattern_component_result, url_component_count> components;
    const url_pattern_component_result& operator[](url_component c) const {
        return components[static_cast<std::size_t>(c)];
    }
};

class url_pattern {
public:
    // A pattern written as one string. A relative one ("/path/*") needs `base_url`. Components
    // the string leaves out match anything, except the port, which is "" once a host is given.
    static zuvo::result<url_pattern> compile(std::string_view constructor_string,
                                             std::optional<std::string_view> base_url = std::nullopt,
                                             url_pattern_options options = {});
    // A pattern given by components; each one left out matches anything.
    static zuvo::result<url_pattern> compile(const url_pattern_init& init, url_pattern_options options = {});

    bool matches(const url& u) const;

    // The components and wildcard matches of a URL the pattern matches; nullopt otherwise.
    std::optional<url_pattern_result> exec(const url& u) const;
    // The same for a URL given by components (canonicalised first; invalid ones do not match).
    std::optional<url_pattern_result> exec(const url_pattern_init& input) const;

    // The canonical pattern string of one component.
    const std::string& pattern_string(url_component c) const {
        return components_[static_cast<std::size_t>(c)].pattern_string();
    }

private:
    url_pattern() = default;
    std::optional<url_pattern_result> exec_components(const std::array<std::string, url_component_count>& inputs) const;

    std::array<component_pattern, url_component_count> components_;
};

}  // namespace zuvo::url
