#pragma once
// What the update-path tests and their attempt program share: the values update_hosts.py hands
// them, and the program's own update settings against one of its hosts.
#include <string>
#include <vector>

#include "src/update/update_settings.h"

namespace zuvo::win32_test {

// The value of an environment variable that update_hosts.py set, or empty text.
std::string host_value(const char* name);

// "https://localhost:<port>/<release>/latest.json" on the host of the variable `port_variable`.
std::string release_endpoint(const std::string& release, const char* port_variable = "ZUVO_TEST_UPDATE_PORT");

// The program's settings (the product "ZUVO" at 2.0.0, started with `program_arguments`) asking
// `endpoint`, with the host's public key and its test certificate trusted for loopback hosts.
update::update_settings loopback_update_settings(const std::string& endpoint,
                                                 std::vector<std::string> program_arguments = {
                                                     "C:\\Program Files\\ZUVO\\zuvo-desktop.exe"});

}  // namespace zuvo::win32_test
