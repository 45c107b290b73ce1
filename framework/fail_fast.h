#pragma once
// Ends the process at once after a fatal error: the message goes to standard error and, where a
// backend can show it (a display is open), to the user, then the process aborts with no
// unwinding, no clean-up and no exit event.
#include <string_view>

namespace zuvo::fw {

[[noreturn]] void fail_fast(std::string_view message);

// Shows a fatal error's message to the user and returns once it has been seen (dismissed).
using fatal_notice = void (*)(std::string_view message);

// Installs the notice for fatal errors met on the calling thread (the UI thread); fatal errors on
// other threads go to standard error only. A fatal error met while the notice is showing ends the
// process without a second one.
void show_fatal_errors_with(fatal_notice notice);

// Runs the installed notice, if any and if on its thread; what both platforms' fail_fast call.
void show_fatal_notice(std::string_view message);

}  // namespace zuvo::fw
