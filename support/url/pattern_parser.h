#pragma once
// Pattern strings of one URL component: parsing into parts, the canonical pattern string, and
// matching. Only the subset made of literal text and "*" wildcards is accepted; every other
// feature of the syntax is refused rather than matched wrongly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::url {

// Canonicalises the literal text of a component (the encoding callback of the pattern parser).
using encoding_callback = zuvo::result<std::string> (*)(std::string_view);

// The delimiter and prefix code points of a component's syntax ('\0' for none).
struct pattern_options {
    char delimiter = '\0';
    char prefix = '\0';
};
inline constexpr pattern_options default_pattern_options{};
inline constexpr pattern_options hostname_pattern_options{'.', '\0'};
inline constexpr pattern_options pathname_pattern_options{'/', '/'};

// One part of a parsed pattern: literal text, or a full wildcard with literal text around it.
struct pattern_part {
    enum class kind : std::uint8_t { fixed_text, full_wildcard };
    kind type = kind::fixed_text;
    std::string value;  // fixed_text only
    std::string prefix;
    std::string suffix;
};

class component_pattern {
public:
    // Parses a component's pattern string; literal text goes through `encode`.
    static zuvo::result<component_pattern> compile(std::string_view pattern, encoding_callback encode,
                                                   pattern_options options);

    // The canonical pattern string ("*" for the wildcard-only pattern).
    const std::string& pattern_string() const noexcept { return pattern_string_; }

    // Whether the whole `input` matches; `groups`, when given, receives what each wildcard
    // matched, in order, chosen as the pattern's regular expression would (greedy).
    bool match(std::string_view input, std::vector<std::string>* groups = nullptr) const;

private:
    bool glob_match(std::string_view input) const;

    // Literal pieces and wildcards in order; a wildcard is an empty optional.
    std::vector<std::optional<std::string>> pieces_;
    std::string pattern_string_;
    bool literal_only_ = true;
};

// Backslash before each of + * ? : { } ( ) \ so the text reads back as literal.
std::string escape_pattern_string(std::string_view text);

}  // namespace zuvo::url
