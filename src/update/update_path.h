#pragma once
// The network and package half of an update attempt: check, download and verify, and place the
// installer. It alone needs libcurl, libsodium and libzip, so it runs in the update helper, a
// program of its own beside the main one; the program's window process never loads them, and
// what an update host sends is read only there.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/process_services.h"
#include "src/update/install_update.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

inline constexpr const char* update_helper_file = "zuvo-desktop-update";
// The most the program reads of the helper's answer (one placed installer), and the most the
// helper reads of the attempt.
inline constexpr std::size_t helper_answer_limit = 64 * 1024;
inline constexpr std::size_t helper_request_limit = 1024 * 1024;

// Nothing when there is no newer release or a step failed; the update log says why.
std::optional<placed_installer> prepare_update(const update_settings& settings, const install_environment& environment);

// The helper's work on one request: the placed installer's message, or empty text.
std::string answer_update_request(std::string_view request);

// The helper program: reads the request on its standard input, answers on its standard output.
int run_update_helper(fw::process_services& process);

// The program's side: runs the half above in the helper, then starts the installer it placed
// (which ends the program). Returns when there was nothing to install or a step failed.
void update_through_helper(fw::process_services& process, const update_settings& settings,
                           const install_environment& environment);

}  // namespace zuvo::update
