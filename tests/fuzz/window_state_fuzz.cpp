// Feeds arbitrary bytes to the window state reader. Whatever it accepts must survive a write and
// a second read unchanged, and the second write must be byte-identical to the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "src/state/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = zuvo::state::parse_window_state(text);
    if (!parsed) return 0;
    const std::string written = zuvo::state::serialize_window_state(*parsed);
    auto read_back = zuvo::state::parse_window_state(written);
    if (!read_back || *read_back != *parsed) std::abort();
    if (zuvo::state::serialize_window_state(*read_back) != written) std::abort();
    return 0;
}
