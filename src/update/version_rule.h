#pragma once
// Whether an offered release counts as an update of the running version.
#include "support/semver.h"

namespace zuvo::update {

// With downgrades off: only a greater version (build metadata deciding when all else is equal).
// With downgrades on: any version that differs in any part, build metadata included.
bool is_update(const semver::version& current, const semver::version& offered, bool allow_downgrades);

}  // namespace zuvo::update
