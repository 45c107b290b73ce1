#include "framework/fail_fast.h"

#include <unistd.h>

#include <cstdlib>

namespace zuvo::fw {

void fail_fast(std::string_view message) {
    // write(2) rather than stdio: nothing buffered, nothing that could run clean-up code.
    std::string_view rest = message;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    [[maybe_unused]] const ssize_t newline = ::write(STDERR_FILENO, "\n", 1);
    // A program started from the desktop has no standard error anyone reads.
    show_fatal_notice(message);
    std::abort();
}

}  // namespace zuvo::fw
