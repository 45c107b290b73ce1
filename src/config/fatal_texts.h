#pragma once
// The words of the fatal ends of the program, each written here once. A reason follows them.
#include <string>
#include <string_view>

namespace zuvo::config::fatal {

inline constexpr std::string_view thread_not_created = "unable to create thread with 8MiB stack";
inline constexpr std::string_view app_not_built = "error while running ZUVO";
inline constexpr std::string_view setup_failed = "Failed to setup app: ";  // the reason follows directly
// Worded as the expectation that broke, not as the failure: the reason that follows says what
// went wrong ("ZUVO_DESKTOP_ORIGIN is a valid URL: invalid host"). Users and support tooling
// match this exact text, so it stays as it is.
inline constexpr std::string_view origin_expected_to_be_a_url = "ZUVO_DESKTOP_ORIGIN is a valid URL";

// "<text>: <reason>", the form of all but the set-up failure.
inline std::string with_reason(std::string_view text, std::string_view reason) {
    return std::string(text) + ": " + std::string(reason);
}

inline std::string setup_failure(std::string_view reason) { return std::string(setup_failed) + std::string(reason); }

}  // namespace zuvo::config::fatal
