#include "src/update/first_page_gate.h"

#include "support/url/url.h"

namespace zuvo::update {

void first_page_gate::page_loaded(const std::string& url, const std::string& planner_origin) {
    auto parsed = url::parse(url);
    if (parsed && parsed->origin() == planner_origin) open();
}

void first_page_gate::open() {
    {
        std::lock_guard lock(mutex_);
        if (opened_) return;
        opened_ = true;
    }
    opened_changed_.notify_all();
}

bool first_page_gate::wait(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return opened_changed_.wait_for(lock, bound, [this] { return opened_; });
}

}  // namespace zuvo::update
