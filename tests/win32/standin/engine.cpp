#include "tests/win32/standin/engine.h"

#include "tests/win32/standin/event_handlers.h"

namespace standin {

engine& the_engine() {
    static engine* instance = new engine();  // never destroyed: objects may outlive static destruction
    return *instance;
}

std::atomic<long>& live_object_count() {
    static std::atomic<long> count{0};
    return count;
}

INT64 next_event_token() {
    static INT64 next = 1;
    return next++;
}

std::atomic<int>& held_handler_count() {
    static std::atomic<int> count{0};
    return count;
}

std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> engine::unreachable_status(const std::string& url) const {
    for (const auto& [prefix, status] : unreachable) {
        if (url.compare(0, prefix.size(), prefix) == 0) return status;
    }
    return std::nullopt;
}

std::optional<std::string> engine::redirect_target(const std::string& url) const {
    const auto found = redirects.find(url);
    if (found == redirects.end()) return std::nullopt;
    return found->second;
}

void engine::clear_records() {
    runtime_installed = true;
    unreachable.clear();
    environment_failure.reset();
    controller_failure.reset();
    redirects.clear();
    navigations.clear();
    scripts.clear();
    script_runs.clear();
    executed.clear();
    messages.clear();
    served.clear();
    environments = 0;
    controllers = 0;
}

}  // namespace standin
