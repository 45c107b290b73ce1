#include <cstdio>
#include <filesystem>

#include "src/update/helper_messages.h"
#include "src/update/prepare_update.h"
#include "src/update/update_helper.h"
#include "src/update/update_log.h"

namespace zuvo::update {

namespace {

// The whole request, or nothing when it is longer than the limit or cannot be read.
std::optional<std::string> read_request() {
    std::string request;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (request.size() + got > helper_request_limit) return std::nullopt;
        request.append(buffer, got);
    }
    if (std::ferror(stdin)) return std::nullopt;
    return request;
}

bool write_answer(const std::string& answer) {
    return std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() && std::fflush(stdout) == 0;
}

}  // namespace

int run_update_helper(fw::process_services& process) {
    process.end_with_starter();
    try {
        auto request = read_request();
        if (!request) {
            log_update_reason("the update helper could not read the attempt: too long or unreadable");
            return 0;
        }
        const std::string answer = answer_update_request(*request);
        if (answer.empty() || write_answer(answer)) return 0;
        log_update_reason("the update helper could not hand the placed installer to the program");
        // No one reads the answer any more: the installer is not started, so it goes.
        if (auto placed = decode_installer(answer)) {
            std::error_code ignored;
            std::filesystem::remove_all(placed->folder, ignored);
        }
    } catch (...) {
        // Nothing an update host sends may do more than end this attempt.
        log_update_reason("the update helper's attempt ended on an unexpected failure");
    }
    return 0;
}

}  // namespace zuvo::update
