/*
 * Decides whether a web address that failed to open is worth a line on standard error, words that
 * line and writes it. `tell_unopened_address` is the entry: it checks the build, then holds a lock
 * while one process-wide notice object is asked for the text. That object hands out a line once,
 * so later failures stay silent.
 */
#include "src/navigation/unopened_address_notice.h"

#include <cstdio>
#include <mutex>

#include "build_settings.h"
#include "src/navigation/navigation_rules.h"

namespace zuvo::navigation {

namespace {

constexpr std::string_view line_prefix = "zuvo-desktop: ";
// A reason longer than this (a handler's own message) is cut.
constexpr std::size_t reason_limit = 200;

// Control characters become spaces, so a quoted text cannot break the notice into several lines.
// The limit counts bytes and applies to the shown address as well as to the reason.
std::string printable(std::string_view text) {
    std::string out(text.substr(0, reason_limit));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

}  // namespace

bool tells_unopened_addresses() { return build::test_trust_cert[0] != '\0'; }

std::string shown_address(const url::url& address) {
    std::string shown = std::string(address.scheme()) + "://" + address.host().value_or("");
    if (auto port = address.port()) shown += ":" + std::to_string(*port);
    return shown + address.path();
}

std::string unopened_address_line(const url::url& address, bool handler_named, std::string_view reason) {
    const std::string shown = printable(shown_address(address));
    if (!handler_named)
        return std::string(line_prefix) + "No program is set to open web addresses (" + shown +
               "); set a default web browser in the desktop's settings to sign in and to open links.\n";
    // A reason that quotes an address may carry its query: it is left out then.
    const std::string why = reason.find("://") == std::string_view::npos ? " (" + printable(reason) + ")" : "";
    return std::string(line_prefix) + "The program set to open web addresses did not open " + shown + why + ".\n";
}

std::optional<std::string> unopened_address_notice::take(const url::url& address, bool handler_named,
                                                         std::string_view reason) {
    // A mail or phone address returns here before the flag is set, so it does not use up the run's
    // one line.
    if (told_ || !is_web_scheme(address.scheme())) return std::nullopt;
    told_ = true;
    return unopened_address_line(address, handler_named, reason);
}

void tell_unopened_address(const fw::os_services& os, const url::url& address, std::string_view reason) noexcept {
    if (!tells_unopened_addresses()) return;
    static std::mutex guard;
    static unopened_address_notice notice;
    // The function is noexcept, so an exception leaving it would end the program; the lock and the
    // string building therefore both sit inside the try. The lock covers the write too, so two
    // failing threads cannot both find the flag unset.
    try {
        std::lock_guard lock(guard);
        const auto line = notice.take(address, os.has_default_handler(std::string(address.scheme())), reason);
        if (!line) return;
        std::fwrite(line->data(), 1, line->size(), stderr);
        std::fflush(stderr);
    } catch (...) {
        // A line that cannot be made (no memory) is left out; the navigation's answer stays.
    }
}

}  // namespace zuvo::navigation
