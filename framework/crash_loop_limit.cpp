#include "framework/crash_loop_limit.h"

namespace zuvo::fw {

bool crash_loop_limit::reload_allowed(clock::time_point now) {
    while (!crashes_.empty() && now - crashes_.front() >= period_) crashes_.pop_front();
    crashes_.push_back(now);
    // At most max_reloads_ + 1 entries are ever kept.
    if (crashes_.size() > max_reloads_ + 1) crashes_.pop_front();
    return crashes_.size() <= max_reloads_;
}

}  // namespace zuvo::fw
