#include "framework/program_navigation.h"

#include <utility>

namespace zuvo::fw {

std::optional<std::string> program_navigation::ask(const std::string& url) {
    if (!first_committed_) {
        held_ = url;
        return std::nullopt;
    }
    on_its_way_ = url;
    dropped_once_ = false;
    return url;
}

std::optional<std::string> program_navigation::settled() {
    if (first_committed_) {
        // The page the program asked for, its error or a page the user went to is there now.
        on_its_way_.reset();
        return std::nullopt;
    }
    first_committed_ = true;
    on_its_way_ = std::exchange(held_, std::nullopt);
    dropped_once_ = false;
    return on_its_way_;
}

bool program_navigation::drops(const std::string& url, bool user_gesture, bool redirect) {
    if (!on_its_way_ || user_gesture || redirect || url == *on_its_way_) return false;
    if (dropped_once_) {
        on_its_way_.reset();
        return false;
    }
    dropped_once_ = true;
    return true;
}

}  // namespace zuvo::fw
