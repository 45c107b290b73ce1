#pragma once
// Ends the process at once after a fatal error: the message goes to standard error, then the
// process aborts with no unwinding, no clean-up and no exit event.
#include <string_view>

namespace zuvo::fw {

[[noreturn]] void fail_fast(std::string_view message);

}  // namespace zuvo::fw
