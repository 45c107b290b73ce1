#pragma once
// Semantic Versioning 2.0.0: parsing, the text form, and the orderings the updater needs.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace zuvo::semver {

struct version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;  // identifiers after '-', in order
    std::vector<std::string> build;        // identifiers after '+', in order

    // Equal in every part, build metadata included.
    friend bool operator==(const version&, const version&) = default;
};

// Strict: no leading 'v', no surrounding space, no leading zeros in numeric parts.
result<version> parse(std::string_view text);

// major.minor.patch, then "-" and the pre-release, then "+" and the build metadata when present.
std::string to_string(const version& v);

// Precedence as the standard defines it; build metadata is ignored.
std::strong_ordering compare_precedence(const version& a, const version& b);

// Precedence, and when that is equal the build metadata decides, compared identifier by
// identifier the way pre-release identifiers are (numeric ones by value, numeric below
// alphanumeric, a longer list above its prefix). Versions without build metadata sort first.
std::strong_ordering compare_including_build(const version& a, const version& b);

}  // namespace zuvo::semver
