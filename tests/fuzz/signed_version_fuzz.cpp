// A signature's trusted comment against the version an update endpoint offers. The input is the
// comment, a zero byte and the offered version. Nothing may crash; a comment naming the offered
// version always passes; and naming is symmetric: a signed for b exactly when b signed for a.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/update/signed_version.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

namespace {

bool signed_for(std::string_view signed_version, std::string_view offered) {
    return zuvo::update::check_signed_version("version:" + std::string(signed_version), offered, true).ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view comment = input.substr(0, split);
    // Tabs separate comment fields, so the offered version is taken up to its first one.
    std::string_view offered = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    offered = offered.substr(0, offered.find('\t'));

    (void)zuvo::update::check_signed_version(comment, offered, false);
    (void)zuvo::update::check_signed_version(comment, offered, true);

    const std::string named = "version:" + std::string(offered) + "\t" + std::string(comment);
    require(zuvo::update::check_signed_version(named, offered, true).ok(), "the named version was refused");
    if (comment.find('\t') == std::string_view::npos) {
        require(signed_for(comment, offered) == signed_for(offered, comment), "version matching is not symmetric");
    }
    return 0;
}
