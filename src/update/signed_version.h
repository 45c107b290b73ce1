#pragma once
// The version a package was signed for, as its signature's trusted comment states it, must be
// the version the update endpoint offers.
#include <optional>
#include <string_view>

#include "support/result.h"

namespace zuvo::update {

// The rest of the first tab-separated field of `trusted_comment` that begins with "version:";
// nothing when no field does.
std::optional<std::string_view> signed_version_field(std::string_view trusted_comment);

// `trusted_comment`: tab-separated fields; the first beginning with "version:" names the signed
// version. Without such a field the check passes unless `require_signed_version` is set.
result<void> check_signed_version(std::string_view trusted_comment, std::string_view offered_version,
                                  bool require_signed_version);

}  // namespace zuvo::update
