/*
 * Decides whether an offered version may replace the running one: from 2.0.0, an offered 1.9.0
 * passes only with downgrades allowed.
 */
#include "src/update/version_rule.h"

namespace zuvo::update {

bool is_update(const semver::version& current, const semver::version& offered, bool allow_downgrades) {
    if (allow_downgrades) return offered != current;
    return semver::compare_including_build(offered, current) > 0;
}

}  // namespace zuvo::update
