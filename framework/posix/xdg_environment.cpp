/*
 * Cleans seven environment variables in place: a single-folder one is unset when relative, while a
 * list is rebuilt from its absolute entries. An empty value counts as relative.
 */
#include "framework/posix/xdg_environment.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace zuvo::fw::posix {
namespace {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

void drop_if_relative(const char* name) {
    const char* value = std::getenv(name);
    if (value && !is_absolute(value)) ::unsetenv(name);
}

void drop_relative_entries(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return;
    // Kept as a copy, because `value` and `rest` point into the environment that setenv changes.
    std::string kept;
    std::string_view rest = value;
    bool changed = false;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        // "data:/usr/share::/opt" becomes "/usr/share:/opt": the empty entry goes too.
        if (is_absolute(entry)) {
            if (!kept.empty()) kept += ':';
            kept += entry;
        } else {
            changed = true;
        }
        // Must come before the step past the colon: npos + 1 wraps to 0, and the loop would never
        // end.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (!changed) return;
    if (kept.empty()) {
        ::unsetenv(name);
    } else {
        ::setenv(name, kept.c_str(), 1);
    }
}

}  // namespace

void drop_relative_xdg_folders() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        drop_if_relative(name);
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) drop_relative_entries(name);
}

}  // namespace zuvo::fw::posix
