#pragma once
// Proving that a downloaded package, and the version it is offered as, come from the publisher.
#include <string_view>

#include "support/result.h"

namespace zuvo::update {

// `signature_text` and `public_key_text` are the Base64 forms of the minisign files, as the
// release manifest and the update settings carry them.
result<void> verify_package_signature(std::string_view package_bytes, std::string_view signature_text,
                                      std::string_view public_key_text, std::string_view offered_version,
                                      bool require_signed_version);

}  // namespace zuvo::update
