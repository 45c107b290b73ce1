// Version texts from outside (a release manifest's version, a signature's signed version). A
// version that reads must write back as the same text, and the two orderings must be consistent
// for any two versions (the input is split at its first line break).
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "src/update/version_rule.h"
#include "support/semver.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

namespace {

// Comparing the literal 0 with an ordering flips it: less becomes greater, greater becomes less,
// and equal stays equal.
std::strong_ordering reversed(std::strong_ordering order) { return 0 <=> order; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    // Without a line break, split is npos and this takes the whole input, as the next line does,
    // so one version is compared with itself. "1.0.0\n1.0.1" splits at 5 into "1.0.0" and "1.0.1";
    // later line breaks stay in the second text.
    const std::string_view first_text = input.substr(0, split);
    const std::string_view second_text = split == std::string_view::npos ? input : input.substr(split + 1);

    const auto first = zuvo::semver::parse(first_text);
    const auto second = zuvo::semver::parse(second_text);
    // Each half is checked before both are needed, so one readable version still gets its round
    // trip.
    if (first) require(zuvo::semver::to_string(*first) == first_text, "a version writes back differently", input);
    if (second) require(zuvo::semver::to_string(*second) == second_text, "a version writes back differently", input);
    if (!first || !second) return 0;

    const auto& a = *first;
    const auto& b = *second;
    const auto precedence = zuvo::semver::compare_precedence(a, b);
    const auto including_build = zuvo::semver::compare_including_build(a, b);
    require(zuvo::semver::compare_precedence(b, a) == reversed(precedence), "precedence is not antisymmetric", input);
    require(zuvo::semver::compare_including_build(b, a) == reversed(including_build),
            "the build ordering is not antisymmetric", input);
    // Build metadata may only break ties: if 1.0.0+9 precedes 1.0.1+1 by precedence, the build
    // ordering must say less too.
    require(precedence == 0 || including_build == precedence, "build metadata overrode precedence", input);
    if (a == b) require(including_build == 0, "equal versions compare unequal", input);
    require(zuvo::semver::compare_precedence(a, a) == 0 && zuvo::semver::compare_including_build(a, a) == 0,
            "a version is not equal to itself", input);

    require(!zuvo::update::is_update(a, a, false) && !zuvo::update::is_update(a, a, true),
            "a version counts as an update of itself", input);
    // The first argument is the current version, the second the candidate. With a = 2.0.0 and b =
    // 1.0.0, false must refuse the downgrade, while true below must accept any version that
    // differs.
    require(zuvo::update::is_update(a, b, false) == (including_build < 0), "an upgrade is misjudged", input);
    require(zuvo::update::is_update(a, b, true) == !(a == b), "a change of version is misjudged", input);
    return 0;
}
