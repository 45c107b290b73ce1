#pragma once
// Demo and test builds say on standard error, once per run, that a web address found no program to
// open it (signing in on a machine with no browser, say), where a user would otherwise see nothing
// happen. Release builds keep silent: the navigation policy shows and logs nothing.
#include <optional>
#include <string>
#include <string_view>

#include "framework/os_services.h"
#include "support/url/url.h"

namespace zuvo::navigation {

// Whether this build says so: the demo and test builds, which trust a test certificate for their
// loopback planner.
bool tells_unopened_addresses();

// `address` as the line shows it: scheme, host, port and path; user info, query and fragment,
// where tokens travel, are left out.
std::string shown_address(const url::url& address);

// The line for a web address the system's default handler did not open: one text when the system
// names no handler for its scheme, another (with `reason`) when the handler failed.
std::string unopened_address_line(const url::url& address, bool handler_named, std::string_view reason);

class unopened_address_notice {
public:
    // The line to write the first time a web address was not opened; nothing after that, and
    // nothing for other schemes (a mail or phone address has no browser to miss).
    std::optional<std::string> take(const url::url& address, bool handler_named, std::string_view reason);

private:
    bool told_ = false;
};

// Writes the run's line to standard error when this build tells such failures; the opening of
// `address` failed with `reason`.
void tell_unopened_address(const fw::os_services& os, const url::url& address, std::string_view reason) noexcept;

}  // namespace zuvo::navigation
