#pragma once
// Fetching the offered package and proving it comes from the publisher.
#include <atomic>
#include <string>

#include "src/update/check_for_update.h"
#include "src/update/http_session.h"
#include "support/http/https_client.h"
#include "support/result.h"

namespace zuvo::update {

struct download_hooks {
    // Body bytes so far and, when the server gave a usable Content-Length, the expected total.
    std::function<void(std::size_t received_bytes, std::optional<std::size_t> expected_bytes)> on_progress;
    const std::atomic<bool>* cancel = nullptr;
};

// The verified package bytes, or why there are none.
result<std::string> download_update(const update_offer& offer, const session_factory& sessions = https_sessions(),
                                    const download_hooks& hooks = {});

// "Download request failed with status: " and the status code with its reason phrase.
std::string download_status_message(int status);

}  // namespace zuvo::update
