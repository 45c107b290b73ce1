#include "src/navigation/served_content.h"

namespace zuvo::navigation {

bool serves_content_of(const url::url& target, const url::url& planner) {
    const std::string origin = target.origin();
    // Every opaque origin serialises as "null"; none is the planner's.
    return origin != "null" && origin == planner.origin();
}

}  // namespace zuvo::navigation
