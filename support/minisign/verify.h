#pragma once
// Verifying data against a minisign signature, in a fixed order: the key ids must match, then the
// signature over the data, then the global signature over signature and trusted comment.
#include <string_view>

#include "support/minisign/formats.h"
#include "support/result.h"

namespace zuvo::minisign {

result<void> verify(const public_key& key, const signature& sig, std::string_view data);

}  // namespace zuvo::minisign
