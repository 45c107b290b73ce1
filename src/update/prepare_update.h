#pragma once
// The network and package half of an update attempt: check, download and verify, and place the
// installer. It alone needs the HTTPS client, libsodium and libzip, so on Linux it runs in the
// update helper, a program of its own beside the main one; the program's window process never
// loads them, and what an update host sends is read only there. The Windows program, one
// statically linked file, runs it in its own process (update_in_process.h).
#include <optional>
#include <string>
#include <string_view>

#include "src/update/install_update.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

// Nothing when there is no newer release or a step failed; the update log says why.
std::optional<placed_installer> prepare_update(const update_settings& settings, const install_environment& environment);

// The helper's work on one request: the placed installer's message, or empty text.
std::string answer_update_request(std::string_view request);

}  // namespace zuvo::update
